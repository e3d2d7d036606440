#!/usr/bin/env bash
# A replay costs what it plays: a 23-byte file asking the autopilot for 10^9
# periods opens its window at once and plays, and `auto` played live by the
# window's autopilot ends on the very frame corvane-sim draws for the script.
set -euo pipefail
game=$1
sim=$2
work=$3
. "$(dirname "$0")/replay_lib.sh"
begin_recording_test "$work"

printf 'seed 1\nauto 1000000000\n' >endless.sim
# The check used to run every period first (minutes, then out of memory).
start_game_window "$game" --replay endless.sim
[ "$(caption)" = "Corvane – replay" ] || fail "endless: caption '$(caption)'"
poll_until 10 moving || fail "endless: the autopilot does not play"
close_game

# The autopilot's periods, then ticks without keys until the shuttle falls.
printf 'seed 5\nauto 120\ntick 100000\nclose\n' >auto.sim
"$sim" --dump-frame simulated.bmp auto.sim
convert simulated.bmp simulated.png
start_game_window "$game" --replay auto.sim
poll_until 60 replay_over || fail "auto: the replay did not end (caption '$(caption)')"
poll_until 20 settled || fail "auto: the window did not settle"
shot replayed.png
close_game
diff=$(pixels_differ simulated.png replayed.png)
[ "$diff" = 0 ] || fail "auto: the replay's last frame differs from corvane-sim's in $diff pixels"
echo "replay costs test passed"
