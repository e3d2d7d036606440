#!/usr/bin/env bash
# Close signals at the edges of the game's life end it cleanly (status 0,
# nothing left in its folder): a storm of them while it is closing, many runs
# over, and one that comes while the game is still starting, before the window
# exists (held there by a traced system call that is made slow).
set -euo pipefail
game=$1
work=$2
runs=${3:-40}
early=${4:-early}  # "none": the storm only (LeakSanitizer cannot stop a traced game's threads)
. "$(dirname "$0")/xvfb_lib.sh"
begin_window_test "$work"


# A storm: signals sent as fast as the shell can until the game has gone, so
# that many come while it shuts SDL down.
for run in $(seq "$runs"); do
  dir=$work/storm_$run
  mkdir -p "$dir"
  (cd "$dir" && exec env SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null "$game" >"$dir.out" 2>&1) &
  pid=$!
  [ -n "$(wait_game_window)" ] || fail "storm $run: no game window: $(cat "$dir.out")"
  while kill -TERM "$pid" 2>/dev/null; do :; done
  status=0
  wait "$pid" || status=$?
  pid=""
  [ "$status" = 0 ] || fail "storm $run: exit status $status: $(cat "$dir.out")"
  [ -z "$(ls -A "$dir")" ] || fail "storm $run: left behind: $(ls -A "$dir")"
  poll_until 5 eval '[ -z "$(corvane_windows)" ]' || fail "storm $run: a window stayed"
done
echo "storm: $runs runs, each ended with status 0"
[ "$early" = none ] && { echo "signal storm test passed (storm only)"; exit 0; }

# While the game makes its runtime folder, before SDL starts: a signal then is
# held until the window can take it, and closes it.
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
strace -o /dev/null -e trace=mkdir -e inject=mkdir:delay_enter=1s \
  env SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null "$game" --runtime-dir >early.out 2>&1 &
tracer=$!
# The game is the tracer's child once it has exec'd (env exec's it).
for _ in $(seq 100); do
  pid=$(pgrep -P "$tracer" || true)
  [ -n "$pid" ] && [ "$(readlink "/proc/$pid/exe" 2>/dev/null)" = "$(realpath "$game")" ] && break
  sleep 0.02
done
sleep 0.3  # well inside the slowed mkdir
kill -TERM "$pid"
status=0
wait "$tracer" || status=$?
pid=""
[ "$status" = 0 ] || fail "early signal: exit status $status: $(cat early.out)"
[ -z "$(ls -A "$XDG_RUNTIME_DIR/corvane")" ] || fail "early signal: left behind: $(ls -A "$XDG_RUNTIME_DIR/corvane")"
echo "signal storm test passed"
