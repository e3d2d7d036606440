#!/usr/bin/env bash
# The game natively on Wayland (SDL_VIDEODRIVER=wayland). Debian's weston, with
# its X11 backend inside our private Xvfb, gives a Wayland session with a seat,
# whose 600 x 600 output is an X window the test can capture and type into.
# (Its headless backend has no seat, and SDL 2.26 crashes starting there.) The
# kiosk shell puts the game's window exactly over the output. The game shows
# its error box for a foreign Intro.mp3, draws the simulator's start frame once
# the box is dismissed, plays with --autopilot, and SIGTERM ends it, status 0.
set -euo pipefail
game=$(realpath "$1")
sim=$(realpath "$2")
work=$3
here=$(cd "$(dirname "$0")" && pwd)
. "$here/xvfb_lib.sh"
begin_window_test "$work" none
weston=""
on_exit() { [ -z "$weston" ] || kill "$weston" 2>/dev/null || true; }

export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
weston --backend=x11-backend.so --shell=kiosk-shell.so --socket=corvane-test --width=600 --height=600 \
  --idle-time=0 >"$work/weston.log" 2>&1 &
weston=$!
output() { xwininfo -root -children | awk '/"Weston Compositor/ { print $1; exit }'; }
poll_until 20 test -S "$XDG_RUNTIME_DIR/corvane-test" || fail "weston did not start: $(cat "$work/weston.log")"
poll_until 10 test -n "$(output)" || fail "weston's output window did not appear"
out=$(output)
# The pointer rests in the output's far corner, where the comparisons skip it.
xdotool mousemove --window "$out" 599 599

"$sim" --dump-frame "$work/sim.bmp" </dev/null
# The output's picture with the corner under the pointer blanked.
capture() {
  import -silent -window "$out" "$work/capture.png" 2>/dev/null &&
    convert "$work/capture.png" -fill black -draw 'rectangle 570,570 599,599' "$1"
}
convert "$work/sim.bmp" -fill black -draw 'rectangle 570,570 599,599' "$work/sim.png"
shows_start_frame() {
  capture "$work/$1.png" && [ "$(pixels_differ "$work/$1.png" "$work/sim.png")" = 0 ]
}
# Whether the output shows the box: our red error mark on the white page near
# its top left (weston's output is all red before its first picture).
count() { convert "$work/box.png" -crop 80x80+0+0 +repage -fx "$1" -format '%[fx:round(mean * w * h)]' info:; }
shows_box() {
  capture "$work/box.png" || return 1
  [ "$(count 'r > 0.8 && g < 0.3 && b < 0.3')" -ge 400 ] && [ "$(count 'r > 0.9 && g > 0.9 && b > 0.9')" -ge 1000 ]
}

# start NAME [ARGS]: the game in the folder $dir, on Wayland only.
start() {
  name=$1
  shift
  (cd "$dir" && exec env -u DISPLAY WAYLAND_DISPLAY=corvane-test SDL_VIDEODRIVER=wayland SDL_AUDIODRIVER=dummy \
     "$game" "$@" >"$work/$name.out" 2>&1) &
  pid=$!
}
ends_on_sigterm() {
  close_game "$name" "$work/$name.out"
  ! grep -q "cannot get the window's surface\|cannot show the frame" "$work/$name.out" ||
    fail "$name: the game could not draw: $(cat "$work/$name.out")"
}

# A foreign Intro.mp3: the box, then the start frame.
dir=$work/foreign
mkdir -p "$dir"
echo "my own song" >"$dir/Intro.mp3"
start foreign
poll_until 15 shows_box || fail "no error box on the output: $(cat "$work/foreign.out")"
cp "$work/box.png" "$work/wayland-box.png"
# The box alone (the black around it trimmed), black on white, for OCR.
convert "$work/box.png" -trim +repage -colorspace gray -resize 400% -threshold 60% "$work/box-big.png"
text=$(OMP_THREAD_LIMIT=1 tesseract "$work/box-big.png" - 2>/dev/null | tr -s ' \n' '  ')
echo "the box reads: $text"
[[ "$text" == *"different file of that name"* ]] || fail "the box does not give the reason: $text"
xdotool windowfocus "$out" 2>/dev/null || true
xdotool key Return
poll_until 15 shows_start_frame foreign-start ||
  fail "the output does not show the start frame (see $work/foreign-start.png): $(cat "$work/foreign.out")"
ends_on_sigterm
[ "$(cat "$dir/Intro.mp3")" = "my own song" ] || fail "the foreign Intro.mp3 was changed"

# The autopilot: the start frame, then a round in play, frames moving on.
dir=$work/autopilot
mkdir -p "$dir"
start autopilot --autopilot
poll_until 15 capture "$work/a0.png" || fail "cannot capture the output"
moved() { capture "$work/$2.png" && [ "$(pixels_differ "$work/$1.png" "$work/$2.png")" != 0 ]; }
poll_until 15 moved a0 a1 || fail "the frame does not change with the autopilot playing"
poll_until 5 moved a1 a2 || fail "the frames stopped moving"
cp "$work/a2.png" "$work/wayland-play.png"
ends_on_sigterm
[ -z "$(ls -A "$dir")" ] || fail "left behind: $(ls -A "$dir")"
# A frame that cannot be drawn is told once, not once a frame: with the
# framebuffer hint that used to be set everywhere, SDL's Wayland driver gives no
# window surface. The autopilot asks for a frame every period.
dir=$work/no_surface
mkdir -p "$dir"
failures() { grep -c "cannot get the window's surface to draw on" "$work/no_surface.out" || true; }
(cd "$dir" && exec env -u DISPLAY WAYLAND_DISPLAY=corvane-test SDL_VIDEODRIVER=wayland SDL_AUDIODRIVER=dummy \
   SDL_FRAMEBUFFER_ACCELERATION=0 "$game" --autopilot >"$work/no_surface.out" 2>&1) &
pid=$!
reported() { [ "$(failures)" -ge 1 ]; }
poll_until 15 reported || fail "the failure to draw was not reported: $(cat "$work/no_surface.out")"
xdotool windowfocus "$out" 2>/dev/null || true
xdotool key Return  # dismisses the box, whatever it could show
sleep 3
[ "$(failures)" = 1 ] || fail "the failure to draw was reported $(failures) times"
gone "$pid" && fail "the game ended: $(cat "$work/no_surface.out")"
close_game no_surface "$work/no_surface.out"

echo "wayland test passed; pictures: $work/wayland-box.png $work/foreign-start.png $work/wayland-play.png"
