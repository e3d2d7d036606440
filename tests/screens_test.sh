#!/usr/bin/env bash
# The real window on screens of several sizes: --scale 2 shows the simulator's
# frame with every pixel an exact 2 x 2 block, still after a round of frames; --scale auto picks the largest
# scale that fits; on a 1024 x 600 screen the window is moved inside; on a
# 1920 x 1080 screen F11 and Alt+Enter switch to fullscreen (square pixels,
# centred on black, under a window manager that does fullscreen) and back.
set -euo pipefail
game=$1
sim=$2
work=$3
. "$(dirname "$0")/xvfb_lib.sh"
begin_window_test "$work"

# The frame after one key (A shows the best score), as the simulator draws it.
printf 'key 65\n' | "$sim" --dump-frame frame.bmp -
# A shows the best score; pressed until it does, since a loaded machine may
# still be busy bringing the window up. Pressing it again changes nothing.
shows_after_a() { xdotool key --window "$win" a && shows "$1"; }

# --scale 2: nearest-neighbour x2 of the simulator's frame, at the usual place.
convert frame.bmp -scale 200% frame2.png
start_sized 1200x1200 env SDL_AUDIODRIVER=dummy "$game" --scale 2
poll_until 10 shows_after_a frame2.png || fail "--scale 2 is not the frame doubled ($(pixels_differ shot.png frame2.png) pixels differ)"
[ "$(where)" = 512,131 ] || fail "--scale 2 window at $(where), not 512,131"
close_game
# A round replayed at --scale 2 to its crash: the window rewrites only what
# changed from frame to frame, and after a few hundred frames of stars and
# columns moving it must still show the simulator's last frame doubled.
printf 'seed 1\nkey 32\nauto 250\ntick 60\n' >crash.sim
"$sim" --dump-frame crashed.bmp crash.sim
convert crashed.bmp -scale 200% crashed2.png
start_sized 1200x1200 env SDL_AUDIODRIVER=dummy "$game" --scale 2 --replay crash.sim
replayed() { xprop -id "$win" _NET_WM_NAME 2>/dev/null | grep -q '= "Corvane"$'; }
POLL_EVERY=0.5 poll_until 60 replayed || fail "the replay at --scale 2 did not end"
poll_until 10 shows crashed2.png || fail "--scale 2 after a replayed round is not the simulator's frame doubled ($(pixels_differ shot.png crashed2.png) pixels differ)"
close_game
# auto on 2560 x 1440: 1200 fits, 1800 does not.
start_sized 1200x1200 env SDL_AUDIODRIVER=dummy "$game" --scale auto
close_game
kill "$xvfb"

# A 1024 x 600 screen: the window moves in from 512,131 to fit.
XVFB_SCREEN=1024x600x24 start_xvfb
start_sized 600x600 env SDL_AUDIODRIVER=dummy "$game" --scale auto
[ "$(where)" = 424,0 ] || fail "on 1024 x 600 the window is at $(where), not 424,0"
close_game
kill "$xvfb"

# 1920 x 1080 under a window manager: fullscreen and back.
XVFB_SCREEN=1920x1080x24 start_xvfb
on_exit() { [ -z "${wm:-}" ] || kill "$wm" 2>/dev/null || true; }
start_openbox
start_sized 600x600 env SDL_AUDIODRIVER=dummy "$game"
poll_until 10 shows_after_a frame.bmp || fail "the window does not show the frame"
xdotool key --window "$win" F11
poll_until 10 sized 1920x1080 || fail "F11 did not go fullscreen ($(size))"
# 1080 / 600 = 1.8: the frame is doubled, then smoothed down to 1080 x 1080.
convert frame.bmp -scale 200% -resize 1080x1080 frame-fs.png
poll_until 10 fullscreen_shows 1920x1080 frame-fs.png || fail "the fullscreen picture is not the frame centred on black ($(compare -metric RMSE picture.png frame-fs.png null: 2>&1))"
xdotool key --window "$win" alt+Return
poll_until 10 sized 600x600 || fail "Alt+Return did not leave fullscreen ($(size))"
poll_until 10 shows frame.bmp || fail "back in the window, the frame is not as before ($(pixels_differ shot.png frame.bmp) pixels differ)"
close_game
echo "screens test passed"
