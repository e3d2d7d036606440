#!/usr/bin/env bash
# Close signals are obeyed from the game's start, before any window: while a
# replay is being checked (strace holds each read of it for a minute), a
# terminal's Ctrl+C (SIGINT) or SIGTERM ends the game at once, status 0. No
# display is needed: the game never gets that far. A FIFO with no writer is
# refused at once (replay_files).
set -euo pipefail
game=$1
work=$2
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work" && mkdir -p "$work" && cd "$work"
fail() { echo "FAIL: $*" >&2; exit 1; }
. "$here/xvfb_lib.sh"  # poll_until
unset DISPLAY WAYLAND_DISPLAY
printf 'seed 3\nkey 32\ntick 40\n' >long.sim

for sig in INT TERM; do
  env --default-signal=INT SDL_AUDIODRIVER=dummy strace -f -o "$sig.strace" -P "$work/long.sim" \
    -e trace=read -e inject=read:delay_enter=60s "$game" --replay long.sim >"$sig.out" 2>&1 &
  pid=$!
  # The game reads the replay: held in that read (0) with the file open.
  reading() {
    local nr
    child=$(pgrep -P "$pid") && read -r nr _ <"/proc/$child/syscall" && [ "$nr" = 0 ] &&
      ls -l "/proc/$child/fd" 2>/dev/null | grep -q 'long\.sim$'
  }
  poll_until 30 reading || fail "SIG$sig: the game never read the replay: $(cat "$sig.out")"
  kill "-$sig" "$child"
  # strace keeps the held thread until its minute is over, so the game's own
  # exit is read from strace's log: status 0 within seconds.
  exited() { grep -q '+++ exited with' "$sig.strace"; }
  ok=0
  poll_until 10 exited && grep -q '+++ exited with 0 +++' "$sig.strace" && ok=1
  kill -9 "$child" "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  [ "$ok" = 1 ] || fail "SIG$sig during the replay's check did not end the game with status 0: $(cat "$sig.out"; tail -n 3 "$sig.strace")"
  echo "SIG$sig: ended during the replay's check"
done
echo "replay signals test passed"
