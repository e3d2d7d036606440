#!/usr/bin/env bash
# The error box as the desktop sees it, without a window manager and under
# openbox: the game window is shown and painted before the box comes up, and
# the box is a dialog of the game window (its type, WM_TRANSIENT_FOR, a fixed
# size, moved and closed only) that openbox lets nobody maximise or resize
# (it keeps its minimise button on every window, whatever the hints say).
set -euo pipefail
game=$(realpath "$1")
sim=$(realpath "$2")
work=$3
here=$(cd "$(dirname "$0")" && pwd)
. "$here/xvfb_lib.sh"
begin_window_test "$work"
on_exit() { [ -z "${wm:-}" ] || kill "$wm" 2>/dev/null || true; }
"$sim" --dump-frame start.bmp </dev/null
# The top 40 rows of the start screen: the box, centred, leaves them clear.
convert start.bmp -crop 600x40+0+0 +repage start-top.png
viewable() { xwininfo -id "$1" 2>/dev/null | grep -q IsViewable; }
size() { xwininfo -id "$1" | awk '/Width:/ {w = $2} /Height:/ {h = $2} END {print w "x" h}'; }
# The game window and the box, by title; the box is the one that is not 600 x 600.
windows_found() {
  game_win="" box=""
  local id
  for id in $(xdotool search --name '^Corvane$' 2>/dev/null); do
    viewable "$id" || continue
    if [ "$(size "$id")" = 600x600 ]; then game_win=$id; else box=$id; fi
  done
  [ -n "$game_win" ] && [ -n "$box" ]
}
painted() {
  import -silent -window "$game_win" shot.png 2>/dev/null &&
    convert shot.png -crop 600x40+0+0 +repage shot-top.png &&
    [ "$(pixels_differ shot-top.png start-top.png)" = 0 ]
}

check_box() {  # check_box NAME: with a foreign Intro.mp3 in the way
  rm -rf "$1" && mkdir "$1"
  echo "my own song" >"$1/Intro.mp3"
  (cd "$1" && exec env SDL_AUDIODRIVER=dummy "$game" >game.out 2>&1) &
  pid=$!
  poll_until 15 windows_found || fail "$1: the game window and the box are not both shown: $(cat "$1/game.out")"
  poll_until 5 painted || fail "$1: the game window behind the box is not painted"
  import -silent -window root "$1-screen.png"
  xprop -id "$box" _NET_WM_WINDOW_TYPE | grep -q '= _NET_WM_WINDOW_TYPE_DIALOG$' ||
    fail "$1: the box's type: $(xprop -id "$box" _NET_WM_WINDOW_TYPE)"
  [ "$(xprop -id "$box" WM_TRANSIENT_FOR | sed -n 's/.*window id # //p')" = "$(printf '0x%x' "$game_win")" ] ||
    fail "$1: the box is transient for $(xprop -id "$box" WM_TRANSIENT_FOR), not the game window $game_win"
  local hints min max
  hints=$(xprop -id "$box" WM_NORMAL_HINTS)
  min=$(sed -n 's/.*minimum size: //p' <<<"$hints")
  max=$(sed -n 's/.*maximum size: //p' <<<"$hints")
  [ -n "$min" ] && [ "$min" = "$max" ] || fail "$1: the box can be resized: $hints"
  # Moved and closed only, for the window managers that read the old frame hints.
  xprop -id "$box" _MOTIF_WM_HINTS | grep -q '= 0x3, 0x24, ' || fail "$1: $(xprop -id "$box" _MOTIF_WM_HINTS)"
  if [ -n "${wm:-}" ]; then
    no_buttons() { xprop -id "$box" _NET_WM_ALLOWED_ACTIONS | grep -q _NET_WM_ACTION_CLOSE &&
      ! xprop -id "$box" _NET_WM_ALLOWED_ACTIONS | grep -qE 'MAXIMIZE|RESIZE'; }
    poll_until 5 no_buttons || fail "$1: the box may be $(xprop -id "$box" _NET_WM_ALLOWED_ACTIONS)"
  fi
  xdotool key --window "$box" Return
  kill -TERM "$pid"
  wait "$pid" || fail "$1: exit status $?"
  pid=""
}

check_box bare
openbox --startup "touch $PWD/wm.ready" >wm.out 2>&1 &
wm=$!
poll_until 10 test -e wm.ready || fail "the window manager did not start: $(cat wm.out)"
check_box openbox
