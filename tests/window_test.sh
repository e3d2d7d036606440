#!/usr/bin/env bash
# The real window under Xvfb: its title and client size, the start screen as the
# first thing shown, a round started with the space bar, and a clean close.
set -euo pipefail
game=$1
work=$2
. "$(dirname "$0")/xvfb_lib.sh"
begin_window_test "$work"

# The disk driver writes what would be heard; nothing needs a sound card.
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/audio.raw" SDL_DISKAUDIODELAY=1 "$game" >game.out 2>&1 &
pid=$!

win=$(wait_game_window)
[ -n "$win" ] || fail "no window titled Corvane appeared; the game said: $(cat game.out)"
sleep 0.5

geom=$(xwininfo -id "$win")
width=$(awk '/Width:/ {print $2}' <<<"$geom")
height=$(awk '/Height:/ {print $2}' <<<"$geom")
[ "$width" = 600 ] && [ "$height" = 600 ] || fail "client area is ${width}x${height}, not 600x600"
x=$(awk '/Absolute upper-left X:/ {print $4}' <<<"$geom")
y=$(awk '/Absolute upper-left Y:/ {print $4}' <<<"$geom")
[ "$x" = 512 ] && [ "$y" = 131 ] || fail "window at $x,$y, not 512,131"
[ -f Intro.mp3 ] || fail "Intro.mp3 was not written while the window is open"
hints=$(xprop -id "$win" WM_NORMAL_HINTS _NET_WM_ICON)
grep -q 'minimum size: 600 by 600' <<<"$hints" && grep -q 'maximum size: 600 by 600' <<<"$hints" \
  || fail "the window can be resized: $hints"
grep -q 'Icon (32 x 32)' <<<"$hints" || fail "no 32 x 32 icon"

import -silent -window "$win" start.png
diff=$(compare -metric AE start.png "$(dirname "$0")/../assets/start.bmp" null: 2>&1 || true)
[ "$diff" = 0 ] || fail "the first frame is not the start screen ($diff pixels differ)"

xdotool key --window "$win" space
sleep 0.6
import -silent -window "$win" round.png
diff=$(compare -metric AE round.png start.png null: 2>&1 || true)
[ "$diff" != 0 ] || fail "space did not start a round"

kill -TERM "$pid"
for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "the game did not close on SIGTERM"
wait "$pid" || fail "the game exited with status $?"
pid=""
[ ! -e Intro.mp3 ] || fail "Intro.mp3 is still there after close"
# The display going away ends the game at once, without a spinning process or a
# track file left behind.
SDL_AUDIODRIVER=dummy "$game" >lost.out 2>&1 &
pid=$!
for _ in $(seq 100); do [ -f Intro.mp3 ] && break; sleep 0.1; done
sleep 0.5
kill "$xvfb"
for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "the game kept running after its display went away"
pid=""
[ ! -e Intro.mp3 ] || fail "Intro.mp3 was left behind when the display went away"
echo "window test passed"
