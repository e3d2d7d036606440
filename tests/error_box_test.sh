#!/usr/bin/env bash
# Our error box on a small screen (1024 x 600) and on either kind of X server
# (FONTS "none": no core fonts; "core": with them): it lies wholly on the screen
# although the game window does not; its reason wraps and a folder name too long
# for a line is shortened in the middle; and a key held since before the box
# showed (the Return that started the game) does not dismiss it, while a press
# after it does.
set -euo pipefail
game=$(realpath "$1")
work=$2
fonts=$3
here=$(cd "$(dirname "$0")" && pwd)
. "$here/xvfb_lib.sh"
XVFB_SCREEN=1024x600x24 begin_window_test "$work" "$fonts"
on_exit() { xdotool keyup Return 2>/dev/null || true; }
viewable() { xwininfo -id "$1" 2>/dev/null | grep -q IsViewable; }
geometry() { xwininfo -id "$1" | awk '/Absolute upper-left X:/ {x = $4} /Absolute upper-left Y:/ {y = $4}
  /Width:/ {w = $2} /Height:/ {h = $2} END {print x, y, w, h}'; }

# A folder name longer than any line of the box, and a foreign Intro.mp3 in it.
long=$work/$(printf 'a-folder-with-a-name-far-too-long-for-one-line-of-the-box-%.0s' 1 2)end
mkdir -p "$long"
echo "my own song" >"$long/Intro.mp3"

# Return goes down (the player still holds the key that started the game) and
# stays down while the box comes up and takes the focus.
xdotool keydown Return
(cd "$long" && exec env SDL_AUDIODRIVER=dummy "$game" >"$work/game.out" 2>&1) &
pid=$!
poll_until 10 error_box_shown || fail "no error box appeared: $(cat "$work/game.out")"
box=$(error_box)
[ "$(box_kind "$box")" = ours ] || fail "$(box_kind "$box") box, not ours"
poll_until 5 viewable "$box" || fail "the error box is not on the screen"
xdotool windowfocus "$box" 2>/dev/null || true
# Long enough for the server's auto-repeat to send the box a fresh press.
sleep 1.5
error_box_shown || fail "the box closed on a Return held since before it showed"

read -r bx by bw bh < <(geometry "$box")
echo "box: ${bw}x${bh} at $bx,$by on 1024x600"
[ "$bx" -ge 0 ] && [ "$by" -ge 0 ] && [ $((bx + bw)) -le 1024 ] && [ $((by + bh)) -le 600 ] ||
  fail "the box (${bw}x${bh} at $bx,$by) does not lie wholly on the 1024x600 screen"
[ "$bw" -le 500 ] || fail "the box is $bw pixels wide: its text did not wrap"
text=$(read_box "$box" "$work/box-$fonts.png")
echo "box reads: $text"
# Its start and its file name stay; its middle gives way.
[[ "$text" == *"cannot create"* && "$text" == *"Intro.mp3"* && "$text" == *"different file"* ]] ||
  fail "the box does not show the start of the reason, the file's name and the rest: $text"
grep -qF "cannot create $long/Intro.mp3: a different file" "$work/game.out" ||
  fail "standard error does not have the full path: $(cat "$work/game.out")"

# Letting go of the held key leaves the box; a fresh press closes it.
xdotool keyup Return
sleep 0.5
error_box_shown || fail "the box closed when the held Return went up"
xdotool key Return
poll_until 5 no_error_box || fail "the box did not close on a Return pressed after it showed"
win=$(wait_game_window)
[ -n "$win" ] || fail "the game window did not come up"
close_game "" "$work/game.out"
echo "error box test passed ($fonts fonts)"
