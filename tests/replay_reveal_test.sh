#!/usr/bin/env bash
# The autopilot plays until the hidden message shows, recorded; corvane-sim
# finds the message revealed in the recording and draws the same message, and
# the replay in the window shows it again while it still plays.
set -euo pipefail
game=$1
sim=$2
work=$3
. "$(dirname "$0")/replay_lib.sh"
begin_recording_test "$work"

# The message's box: the message label's place (Label2), black along its top and holding white text.
message() { convert "$1" -crop 262x24+184+504 +repage "$2"; }
shown() { shot shot.png && message_in shot.png; }

start_game_window "$game" --autopilot --record auto.sim
start=$SECONDS
POLL_EVERY=1 poll_until 150 shown || fail "no message after $((SECONDS - start)) s"
message shot.png played.png
# Played on well past the reveal, so that the replay still plays when a slow
# screenshot finds its message.
sleep 20
close_game

summary=$("$sim" --summary auto.sim) || fail "corvane-sim refused the recording"
echo "recorded $(wc -c <auto.sim) bytes: $summary"
grep -q '"revealed":true' <<<"$summary" || fail "the recording does not reveal the message: $summary"
"$sim" --dump-frame simulated.bmp auto.sim
message simulated.bmp simulated.png
diff=$(pixels_differ simulated.png played.png)
[ "$diff" = 0 ] || fail "corvane-sim's message differs from the window's in $diff pixels"

start_game_window "$game" --replay auto.sim
POLL_EVERY=1 poll_until 150 shown || fail "the replay showed no message"
[ "$(caption)" = "Corvane – replay" ] || fail "the message came after the replay ended (caption '$(caption)')"
message shot.png replayed.png
diff=$(pixels_differ replayed.png played.png)
[ "$diff" = 0 ] || fail "the replay's message differs from the recorded one in $diff pixels"
close_game
echo "replay reveal test passed"
