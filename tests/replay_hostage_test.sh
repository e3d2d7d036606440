#!/usr/bin/env bash
# Replays that would hold the player: 400 MB of blank lines between two ticks
# leave the window answering its keys and a close at once, and 100,000 idle
# keys play in moments, not the hour they took at one a period, ending on
# corvane-sim's frame.
set -euo pipefail
game=$1
sim=$2
work=$3
. "$(dirname "$0")/xvfb_lib.sh"
begin_window_test "$work"
export SDL_AUDIODRIVER=dummy
. "$(dirname "$0")/replay_lib.sh"
trap 'rm -f blank.sim; [ -n "${pid:-}" ] && kill -9 "$pid" 2>/dev/null; kill "$xvfb" 2>/dev/null || true' EXIT

gone() { ! kill -0 "$pid" 2>/dev/null; }
now_ms() { date +%s%3N; }

# 1. The round starts, then 400 MB of nothing before its ticks. The check
# reads them before the window opens; in play the window reads a share a period.
{ printf 'seed 1\nkey 32\n'; head -c 400000000 /dev/zero | tr '\0' '\n'; printf 'tick 30\nclose\n'; } >blank.sim
"$game" --replay blank.sim >game.out 2>&1 &
pid=$!
poll_until 60 has_window || fail "blank lines: no game window; the game said: $(cat game.out)"
win=$(find_window)
sleep 1.5  # past the second before the replay's first key, into the blank lines
shot before.png
xdotool key --window "$win" m
mark_shown() { shot after.png && [ "$(pixels_differ before.png after.png)" != 0 ]; }
poll_until 2 mark_shown || fail "blank lines: the window did not answer M within 2 s (it reads the file instead)"
sent=$(now_ms)
kill -TERM "$pid"
poll_until 2 gone || fail "blank lines: SIGTERM not obeyed within 2 s"
took=$(($(now_ms) - sent))
wait "$pid" || fail "blank lines: the game exited with status $?: $(cat game.out)"
pid=""
echo "blank lines: closed ${took} ms after SIGTERM"
rm -f blank.sim

# 2. Blank lines between two ticks of a running round: while the file holds the
# round, the picture stands at its last tick; it never steps back to the tick
# before (within a tick the frames' fractions only grow).
{ printf 'seed 1\nkey 32\ntick 10\n'; head -c 3000000 /dev/zero | tr '\0' '\n'; printf 'tick 10\n'; } >blank.sim
start_game_window env CORVANE_TICK_LOG="$work/held.log" "$game" --replay blank.sim
poll_until 30 replay_over || fail "held round: the replay did not end within 30 s (caption '$(caption)')"
close_game
back=$(awk '$1 == "frame" { if ($2 == tick && $3 < last) n++; tick = $2; last = $3 } END { print n + 0 }' held.log)
[ "$back" = 0 ] || fail "held round: $back frames stepped back within their tick while the file held the round"
waited=$(awk '$1 == "frame" && $2 == 10 && $3 == "1.000"' held.log | wc -l)
[ "$waited" -gt 0 ] || fail "held round: no frame stood at tick 10 while the file held the round"
echo "held round: $waited frames stood at tick 10 while the blank lines were read"
rm -f blank.sim

# 3. 100,000 idle keys on the start screen, then a round.
{ printf 'seed 7\n'; awk 'BEGIN { for (i = 0; i < 100000; i++) print "key 65" }'; printf 'key 32\ntick 40\nclose\n'; } >idle.sim
"$sim" --dump-frame simulated.bmp idle.sim
convert simulated.bmp simulated.png
start=$(now_ms)
start_game_window "$game" --replay idle.sim
poll_until 30 replay_over || fail "idle keys: the replay did not end within 30 s (caption '$(caption)')"
echo "idle keys: the replay ended $(($(now_ms) - start)) ms after the start"
poll_until 10 settled || fail "idle keys: the window did not settle"
shot replayed.png
close_game
diff=$(pixels_differ simulated.png replayed.png)
[ "$diff" = 0 ] || fail "idle keys: the replay's last frame differs from corvane-sim's in $diff pixels"
echo "replay hostage test passed"
