#!/usr/bin/env bash
# The real window's size, place, title and pointer as the X server has them,
# with and without a window manager:
# - without one (1024 x 768), fullscreen covers the screen with the frame
#   centred on black, from F11 and from --fullscreen, and F11 brings the
#   600 x 600 window back where it was, as does Esc; --scale 2 does not fit, so the window
#   opens at scale 1 and says so once;
# - the title reads back as "Corvane" and "Corvane – replay" through WM_NAME,
#   with a type tools know, and through xdotool's name search, with the game
#   in a UTF-8 locale; the picture shows a Replay mark while a recording plays;
# - the pointer hides in fullscreen and over a round in play, and shows when
#   it moves or the game pauses, and the Paused band names the keys;
# - under openbox, storms of F11 leave the window at its own size and hints;
# - a screen that shrinks keeps the window on it, with and without openbox.
set -euo pipefail
game=$1
sim=$2
pointer_state=$3
work=$4
. "$(dirname "$0")/xvfb_lib.sh"
begin_window_test "$work"
export SDL_AUDIODRIVER=dummy LC_CTYPE=C.UTF-8

printf 'key 65\n' | "$sim" --dump-frame frame.bmp -
pointer() { [ "$("$pointer_state")" = "$1" ]; }
# The window's top-left corner lies on a screen of W x H.
on_screen() {
  local x y
  IFS=, read -r x y <<<"$(where)"
  [ "$x" -ge 0 ] && [ "$y" -ge 0 ] && [ "$x" -lt "$1" ] && [ "$y" -lt "$2" ]
}
on_exit() { [ -z "${wm:-}" ] || kill "$wm" 2>/dev/null || true; }

# 1. No window manager, 1024 x 768.
kill "$xvfb"
XVFB_SCREEN=1024x768x24 start_xvfb
# 768 / 600 = 1.28: the frame doubled, smoothed down to 768 x 768, at 128,0.
convert frame.bmp -scale 200% -resize 768x768 frame-fs.png
start_sized 600x600 "$game" --scale 2
grep -c 'does not fit' game.out | grep -qx 1 ||
  fail "--scale 2 on 1024 x 768 was not said once: $(cat game.out)"
grep -q '^corvane: --scale 2 does not fit the screen.*opens at scale 1$' game.out ||
  fail "--scale 2 on 1024 x 768: $(cat game.out)"
poll_until 10 placed 424,131 || fail "the window is at $(where), not 424,131"
xdotool mousemove 700 400
sleep 1.2
xdotool key --window "$win" a
poll_until 10 shows frame.bmp || fail "the window does not show the frame ($(pixels_differ shot.png frame.bmp) pixels differ)"
pointer shown || fail "the pointer is hidden over the window with no round in play"
xdotool key --window "$win" F11
poll_until 10 sized 1024x768 || fail "F11 without a window manager: the window is $(size) at $(where)"
poll_until 10 fullscreen_shows 1024x768 frame-fs.png || fail "F11 without a window manager: the picture is not the frame centred on black"
poll_until 5 pointer hidden || fail "the pointer shows in fullscreen"
xdotool mousemove_relative 5 5
moved=$(date +%s%N)
poll_until 5 pointer shown || fail "the pointer stayed hidden after it moved"
# At rest again, it hides again, with no key or frame to prompt it, after a
# second of rest: not at once, not seconds later.
POLL_EVERY=0.02 poll_until 5 pointer hidden || fail "the pointer, at rest again in fullscreen, stays shown"
rested=$((($(date +%s%N) - moved) / 1000000))
[ "$rested" -ge 900 ] && [ "$rested" -le 2500 ] || fail "the pointer hid after $rested ms at rest, not a second"
xdotool key --window "$win" F11
poll_until 10 sized 600x600 || fail "F11 again: the window is $(size)"
poll_until 10 placed 424,131 || fail "back from fullscreen the window is at $(where), not 424,131"
poll_until 10 shows frame.bmp || fail "back in the window, the frame is not as before"
for _ in 1 2 3; do xdotool key --window "$win" F11; sleep 0.3; done
poll_until 10 sized 1024x768 || fail "the third F11: the window is $(size)"
poll_until 10 fullscreen_shows 1024x768 frame-fs.png || fail "the third F11: the picture is not the frame centred on black"
xdotool key --window "$win" Escape
poll_until 10 sized 600x600 || fail "Esc did not leave fullscreen: the window is $(size)"
xdotool key --window "$win" Escape
sleep 0.5
sized 600x600 || fail "Esc in the window changed it to $(size)"
close_game
start_sized 1024x768 "$game" --fullscreen
xdotool key --window "$win" a
poll_until 10 fullscreen_shows 1024x768 frame-fs.png || fail "--fullscreen without a window manager: the picture is not the frame centred on black"
close_game

# 2. The title, as tools read it: a plain string, and UTF-8 for the replay's.
start_sized 600x600 "$game"
xprop -id "$win" WM_NAME | grep -qx 'WM_NAME(STRING) = "Corvane"' || fail "WM_NAME: $(xprop -id "$win" WM_NAME)"
xdotool search --name '^Corvane$' | grep -qx "$win" || fail "xdotool finds no window named Corvane"
close_game
# Long enough to be looked at: the autopilot plays about five seconds of it.
printf 'seed 1\nauto 150\n' >short.sim
start_sized 600x600 "$game" --replay short.sim
xprop -id "$win" WM_NAME | grep -qx 'WM_NAME(UTF8_STRING) = "Corvane – replay"' ||
  fail "WM_NAME while replaying: $(xprop -id "$win" WM_NAME)"
xdotool search --name '^Corvane – replay$' | grep -qx "$win" || fail "xdotool finds no window named Corvane – replay"
# The picture says so too, bottom right, for as long as the recording plays.
corner() { import -silent -window "$win" corner.png 2>/dev/null && convert corner.png -crop 120x50+480+550 +repage corner.png; }
shows_mark() { corner && cp corner.png replay-mark.png && OMP_THREAD_LIMIT=1 tesseract replay-mark.png - 2>/dev/null | grep -q Replay; }
poll_until 4 shows_mark || fail "no Replay mark while replaying"
replay_over() { xprop -id "$win" WM_NAME | grep -qx 'WM_NAME(STRING) = "Corvane"'; }
poll_until 20 replay_over || fail "the replay did not end"
sleep 0.3
corner
OMP_THREAD_LIMIT=1 tesseract corner.png - 2>/dev/null | grep -q Replay && fail "the Replay mark stayed after the replay"
close_game

# 3. The pointer over a round in play: hidden while it rests, shown when paused.
start_sized 600x600 "$game" --autopilot
xdotool mousemove 700 400
poll_until 10 pointer hidden || fail "the pointer rests over a round in play, shown"
xdotool key --window "$win" p
poll_until 5 pointer shown || fail "the pointer stays hidden while paused"
# The Paused band names the window's keys.
sleep 0.3
import -silent -window "$win" paused.png
band=$(convert paused.png -crop 600x120+0+240 +repage -colorspace gray -negate -resize 300% - |
  OMP_THREAD_LIMIT=1 tesseract - - 2>/dev/null | tr -s ' \n' '  ')
[[ "$band" == *Paused* && "$band" == *"P or Space"* && "$band" == *"M mutes"* && "$band" == *"F11 fullscreen"* ]] ||
  fail "the Paused band reads: $band"
close_game

# 4. The screen shrinks under the window.
start_sized 600x600 "$game"
xrandr --fb 320x240 >/dev/null 2>&1 || true  # the screen shrinks; Xvfb refuses the rest
[ "$(xdpyinfo | awk '/dimensions:/ {print $2}')" = 320x240 ] || fail "xrandr did not shrink the screen"
poll_until 10 on_screen 320 240 || fail "the window was left at $(where), off a 320 x 240 screen"
close_game
kill "$xvfb"

# 5. Under openbox, 1280 x 1024: storms of F11.
XVFB_SCREEN=1280x1024x24 start_xvfb
start_openbox
start_sized 600x600 "$game"
fullscreen() { xprop -id "$win" _NET_WM_STATE | grep -q _NET_WM_STATE_FULLSCREEN; }
for storm in 1 2 3 4 5 6; do
  # Some presses come so close that they count as a held key's repeats, so
  # the storm may end either way; once it has, the window's size must match
  # its state, and leaving fullscreen must bring its own size and hints back.
  # From the second storm on, the autopilot plays meanwhile.
  xdotool key --window "$win" --delay $((storm % 2 ? 2 : 8)) $(printf 'F11 %.0s' $(seq 200))
  sleep 2
  if fullscreen; then
    sized 1280x1024 || fail "after storm $storm the window is fullscreen at $(size)"
    xdotool key --window "$win" F11
  fi
  poll_until 20 sized 600x600 || fail "after storm $storm of F11 the window is $(size) ($(xprop -id "$win" _NET_WM_STATE))"
  hints=$(xprop -id "$win" WM_NORMAL_HINTS)
  grep -q 'minimum size: 600 by 600' <<<"$hints" && grep -q 'maximum size: 600 by 600' <<<"$hints" ||
    fail "after storm $storm the size hints are: $hints"
  [ "$storm" != 1 ] || { close_game; start_sized 600x600 "$game" --autopilot; }
done
close_game
start_sized 600x600 "$game"
xdotool key --window "$win" F11
poll_until 10 sized 1280x1024 || fail "F11 after the storms: $(size)"
xdotool key --window "$win" F11
poll_until 10 sized 600x600 || fail "F11 after the storms, back: $(size)"
xdotool key --window "$win" a
poll_until 10 shows frame.bmp || fail "after the storms the window does not show the frame"
xrandr --fb 320x240 >/dev/null 2>&1 || true
poll_until 10 on_screen 320 240 || fail "under openbox the window was left at $(where), off a 320 x 240 screen"
close_game
echo "window modes test passed"
