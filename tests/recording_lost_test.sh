#!/usr/bin/env bash
# A recording is never lost without a word: deleted while the game records, it
# is said once on standard error and in the caption, as a full disk is; and
# when the display is lost (status 1) the ticks held since the last write still
# reach the file.
set -euo pipefail
game=$1
work=$2
. "$(dirname "$0")/replay_lib.sh"
begin_recording_test "$work"

start_game_window "$game" --record deleted.sim
rm deleted.sim
xdotool key --window "$win" space
poll_until 10 eval '[ "$(caption)" = "Corvane – not recording" ]' || fail "deleted: caption '$(caption)'"
xdotool key --window "$win" space
sleep 1.5  # the held ticks' write comes each second
[ "$(grep -c "recording stopped: 'deleted.sim' was deleted" game.out)" = 1 ] ||
  fail "deleted: not said exactly once: $(cat game.out)"
close_game

# Space starts a round; half a second later, well before the once-a-second
# write, the display goes. What ran since the key is in the file.
start_game_window "$game" --record lost.sim
xdotool key --window "$win" space
poll_until 10 eval 'grep -q "^key 32$" lost.sim' || fail "lost: the key did not reach the file"
sleep 0.5
kill "$xvfb"
status=0
wait "$pid" || status=$?
pid=""
[ "$status" = 1 ] || fail "lost: status $status, not 1: $(cat game.out)"
last=$(tail -n 1 lost.sim)
[[ "$last" =~ ^tick\ [1-9][0-9]*$ ]] || fail "lost: the recording ends with '$last', not the ticks after the key"
echo "recording lost test passed"
