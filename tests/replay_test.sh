#!/usr/bin/env bash
# Recordings through the real programs: a session played under Xvfb with real
# key presses at irregular times is recorded; corvane-sim draws the recording's
# last frame exactly as the window showed it and sums up the best score it
# showed; corvane --replay ends on that frame, and with --record its recording,
# live play after the replay included, ends on the window's; a game killed
# mid-round leaves a recording that still runs.
set -euo pipefail
game=$1
sim=$2
work=$3
. "$(dirname "$0")/replay_lib.sh"
begin_recording_test "$work"

# 1. A player: space about every half second, which keeps the shuttle near its
# height, at irregular times, with other keys between; several rounds.
start_game_window "$game" --record played.sim
RANDOM=19
xdotool key --window "$win" a
xdotool key --window "$win" space
for _ in $(seq 50); do
  sleep "0.$((40 + RANDOM % 20))"
  case $((RANDOM % 10)) in
    0) xdotool key --window "$win" Left ;;
    *) xdotool key --window "$win" space ;;
  esac
done
poll_until 20 settled || fail "the window did not settle after the last key"
cp b.png played.png
close_game

summary=$("$sim" --summary played.sim) || fail "corvane-sim refused the recording: $(head -c 300 played.sim)"
echo "recorded: $(wc -c <played.sim) bytes, $(wc -l <played.sim) lines; $summary"
head -n1 played.sim | grep -q '^# recorded by corvane ' || fail "no header line: $(head -n1 played.sim)"
sed -n 2p played.sim | grep -Eq '^seed [0-9]+$' || fail "the second line is not the seed: $(sed -n 2p played.sim)"
[ "$(sed -n 3p played.sim)" = "rules 1" ] || fail "the third line does not name the rules: $(sed -n 3p played.sim)"
[ "$(tail -n1 played.sim)" = close ] || fail "the recording does not end with close: $(tail -n3 played.sim)"
grep -q '^tick ' played.sim || fail "no ticks were recorded"
rounds=$(sed -n 's/.*"rounds":\([0-9]*\).*/\1/p' <<<"$summary")
[ "$rounds" -ge 3 ] || fail "only $rounds rounds were played; the test needs several"

# The window's last frame, best score included, is the one corvane-sim draws
# from the recording; and the summary's best is the score that frame shows
# (Label3's caption, in hex, on the trace's last line).
"$sim" --dump-frame simulated.bmp played.sim
diff=$(pixels_differ simulated.bmp played.png)
[ "$diff" = 0 ] || fail "corvane-sim's last frame differs from the window's in $diff pixels"
best=$(sed -n 's/.*"best":\([0-9]*\).*/\1/p' <<<"$summary")
label3=$("$sim" --trace played.sim | tail -n1 | sed -n 's/.*"Label3":\[[0-9-]*,[0-9-]*,true,"\([0-9a-f]*\)"\].*/\1/p')
[ "$(printf '%s' "$best" | od -An -tx1 | tr -d ' \n')" = "$label3" ] \
  || fail "the summary's best $best is not the best score shown (Label3 '$label3')"

# 2. The replay ends on the same frame; the keys pressed meanwhile change nothing.
# Recorded too: the replayed session and the live play after it.
start_game_window "$game" --replay played.sim --record continued.sim
[ "$(caption)" = "Corvane – replay" ] || fail "caption while replaying: '$(caption)'"
for _ in $(seq 10); do xdotool key --window "$win" space; sleep 0.3; done
POLL_EVERY=0.5 poll_until 120 replay_over || fail "the replay did not end: caption '$(caption)'"
shot replayed.png
diff=$(pixels_differ replayed.png played.png)
[ "$diff" = 0 ] || fail "the replay's last frame differs from the session's in $diff pixels"
# Then live: the player's space starts a round.
xdotool key --window "$win" space
poll_until 5 moving || fail "the game did not go on live after the replay"
poll_until 20 settled || fail "the live round after the replay did not end"
cp b.png continued.png
close_game
"$sim" --dump-frame continued.bmp continued.sim || fail "corvane-sim refused the recording after a replay"
diff=$(pixels_differ continued.bmp continued.png)
[ "$diff" = 0 ] || fail "the recording of a replay and the play after it ends $diff pixels from the window's frame"

# 3. Killed mid-round: the file runs up to its last line.
start_game_window "$game" --record killed.sim
xdotool key --window "$win" space
for _ in $(seq 8); do sleep 0.25; xdotool key --window "$win" space; done
kill -KILL "$pid"
wait "$pid" 2>/dev/null || true
pid=""
grep -q '^tick ' killed.sim || fail "no ticks reached the file in 2 s of play"
"$sim" --summary killed.sim >killed.summary || fail "corvane-sim refused the killed game's recording"
[ "$(tail -c1 killed.sim | od -An -c | tr -d ' ')" = '\n' ] || fail "the killed recording ends mid-line"
echo "killed mid-round: $(wc -c <killed.sim) bytes; $(cat killed.summary)"
echo "replay test passed"
