#!/usr/bin/env bash
# A recording that runs out of disk: said once on standard error and in the
# caption, never in a box; the game plays on and the file stays a script that
# corvane-sim runs. The disk is a one-page tmpfs in a mount namespace of the
# game's own (no root needed); where such namespaces are not allowed the test
# is skipped.
set -euo pipefail
game=$1
sim=$2
work=$3
. "$(dirname "$0")/replay_lib.sh"
begin_recording_test "$work"
mkdir full
if ! unshare -rm sh -c 'mount -t tmpfs -o size=4k tmpfs full' 2>/dev/null; then
  echo "SKIP: no user and mount namespaces here for a small disk"
  exit 77
fi

# The shell becomes the game (exec), so $pid is the game's.
start_game_window unshare -rm sh -c 'mount -t tmpfs -o size=4k tmpfs full && exec "$0" --record full/rec.sim' "$game"
# Some 600 keys of 7 bytes each fill the page.
xdotool key --window "$win" --repeat 700 --delay 2 a
poll_until 10 eval '[ "$(caption)" = "Corvane – not recording" ]' || fail "caption '$(caption)' after the disk filled"
[ "$(grep -c 'recording stopped' game.out)" = 1 ] || fail "the failure was not said exactly once: $(cat game.out)"
grep -q 'No space left on device' game.out || fail "the reason is missing: $(cat game.out)"
[ -z "$(error_box)" ] || fail "an error box appeared"
# Play goes on: space starts a round.
xdotool key --window "$win" space
poll_until 5 moving || fail "the game stopped after the disk filled"
# The small disk lives as long as the game: take the file from its view.
cp "/proc/$pid/root$PWD/full/rec.sim" rec.sim || fail "cannot reach the game's small disk"
close_game
size=$(wc -c <rec.sim)
[ "$size" -gt 3000 ] && [ "$size" -le 4096 ] || fail "the recording has $size bytes"
[ "$(tail -c1 rec.sim | od -An -c | tr -d ' ')" = '\n' ] || fail "the recording ends mid-line"
"$sim" --summary rec.sim >summary.txt || fail "corvane-sim refused what was recorded: $(tail -c 100 rec.sim)"
echo "disk full after $size bytes; $(cat summary.txt)"
echo "disk full test passed"
