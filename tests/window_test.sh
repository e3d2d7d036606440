#!/usr/bin/env bash
# The real window under Xvfb: its title and client size, the start screen as the
# first thing shown, a round started with the space bar, and a clean close.
set -euo pipefail
game=$1
work=$2
. "$(dirname "$0")/xvfb_lib.sh"
begin_window_test "$work"

# The disk driver writes what would be heard; nothing needs a sound card.
start_game env SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/audio.raw" SDL_DISKAUDIODELAY=1 "$game"
start_bmp="$(dirname "$0")/../assets/start.bmp"
shows_start() {
  import -silent -window "$win" start.png 2>/dev/null && [ "$(pixels_differ start.png "$start_bmp")" = 0 ]
}
poll_until 10 shows_start || fail "the first frame is not the start screen ($(pixels_differ start.png "$start_bmp") pixels differ)"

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
# The window's class is the desktop entry's name, so the desktop shows the
# entry's icon and name for it.
class=$(xprop -id "$win" WM_CLASS)
[ "$class" = 'WM_CLASS(STRING) = "io.github.corvane.Corvane", "io.github.corvane.Corvane"' ] ||
  fail "the window's class is not the desktop entry's name: $class"
# The icon's corners are transparent, as in the installed icons; its middle is not.
read -ra icon <<<"$(xprop -id "$win" -notype -f _NET_WM_ICON 32c _NET_WM_ICON | cut -d= -f2 | tr -d ',')"
alpha() { echo $((icon[2 + $2 * 32 + $1] >> 24)); }
corners="$(alpha 0 0) $(alpha 31 0) $(alpha 0 31) $(alpha 31 31)"
[ "$corners" = "0 0 0 0" ] || fail "the icon's corners are not transparent: alpha $corners"
[ "$(alpha 16 16)" = 255 ] || fail "the icon's middle is not opaque: alpha $(alpha 16 16)"

xdotool key --window "$win" space
left_start() {
  import -silent -window "$win" round.png 2>/dev/null && [ "$(pixels_differ round.png start.png)" != 0 ]
}
poll_until 5 left_start || fail "space did not start a round"

kill -TERM "$pid"
ended() { ! kill -0 "$pid" 2>/dev/null; }
poll_until 5 ended || fail "the game did not close on SIGTERM"
wait "$pid" || fail "the game exited with status $?"
pid=""
[ ! -e Intro.mp3 ] || fail "Intro.mp3 is still there after close"
# The display going away ends the game at once, without a spinning process or a
# track file left behind.
SDL_AUDIODRIVER=dummy "$game" >lost.out 2>&1 &
pid=$!
poll_until 10 test -f Intro.mp3 || fail "Intro.mp3 was not written: $(cat lost.out)"
[ -n "$(wait_game_window)" ] || fail "no window for the display test: $(cat lost.out)"
kill "$xvfb"
poll_until 5 ended || fail "the game kept running after its display went away"
status=0
wait "$pid" || status=$?
pid=""
[ "$status" = 1 ] || fail "exit status $status when the display went away, not 1: $(cat lost.out)"
[ ! -e Intro.mp3 ] || fail "Intro.mp3 was left behind when the display went away"
echo "window test passed"
