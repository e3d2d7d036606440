#!/usr/bin/env bash
# Close signals end the real game cleanly at any moment: status 0, no track file
# left, no window or box left on the display, the user's files untouched. While
# an error box is open (ours, whether the server has core fonts, FONTS=core,
# or none, FONTS=none), while playing, right at start-up, from the moment the
# game has blocked the signals to route them, and before that, while the loader
# maps its libraries.
set -euo pipefail
game=$1
work=$2
fonts=$3
. "$(dirname "$0")/xvfb_lib.sh"
begin_window_test "$work" "$fonts"
kind=ours  # SDL's own box is not used on X11

viewable() { xwininfo -id "$1" 2>/dev/null | grep -q IsViewable; }
no_windows() { [ -z "$(corvane_windows)" ]; }
# Whether the game's main thread blocks SIGHUP, SIGINT and SIGTERM: it routes them.
routes_signals() {
  local key mask
  while read -r key mask; do
    [ "$key" = SigBlk: ] && return $(((16#$mask & 0x4003) != 0x4003))
  done <"/proc/$1/status" 2>/dev/null
  return 1
}

# start NAME: the game in a fresh folder $dir, its pid in $pid.
start() {
  name=$1
  dir=$work/$name
  mkdir -p "$dir"
  [ "${2:-}" = foreign ] && echo "my own song" >"$dir/Intro.mp3"
  # A background job of a script starts with SIGINT ignored, which the game
  # then keeps ignoring; a terminal's Ctrl+C is what is tested here.
  (cd "$dir" && exec env --default-signal=INT SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null "$game" >"$work/$name.out" 2>&1) &
  pid=$!
}

# ends_cleanly SIGNAL: sends it and checks how the game ended.
ends_cleanly() {
  local sig=$1 status=0 sent
  sent=$(date +%s%N)
  kill "-$sig" "$pid"
  poll_until 10 gone "$pid" || fail "$name: SIG$sig did not end the game: $(cat "$work/$name.out")"
  wait "$pid" || status=$?
  pid=""
  [ "$status" = 0 ] || fail "$name: exit status $status after SIG$sig: $(cat "$work/$name.out")"
  if [ -f "$dir/Intro.mp3" ]; then
    [ "$(cat "$dir/Intro.mp3")" = "my own song" ] || fail "$name: Intro.mp3 was left behind"
  fi
  [ -z "$(ls -A "$dir" | grep -vx Intro.mp3)" ] || fail "$name: left behind: $(ls -A "$dir")"
  # A box's child process that outlived the game would still show its box.
  poll_until 2 no_windows || fail "$name: a window stayed on the display: $(corvane_windows)"
  echo "$name: ended by SIG$sig in $((($(date +%s%N) - sent) / 1000000)) ms"
}

# While an error box is open.
for sig in TERM INT HUP; do
  start "box_$sig" foreign
  poll_until 10 error_box_shown || fail "box_$sig: no error box appeared: $(cat "$work/$name.out")"
  box=$(error_box)
  [ "$(box_kind "$box")" = "$kind" ] || fail "box_$sig: $(box_kind "$box") box, not $kind"
  poll_until 5 viewable "$box" || fail "box_$sig: the error box is not on the screen"
  ends_cleanly "$sig"
done

[ "$fonts" = core ] && { echo "close signals test passed ($fonts fonts)"; exit 0; }

# While playing.
for sig in INT HUP; do
  start "playing_$sig"
  win=$(wait_game_window)
  [ -n "$win" ] && poll_until 10 viewable "$win" || fail "playing_$sig: no game window"
  xdotool key --window "$win" space 2>/dev/null || true  # the round is a bonus here; the signal is the test
  ends_cleanly "$sig"
done

# Right at start-up: at once (before SDL's queue runs; a lost signal used to
# show there most times, so five tries), while the window and the music are
# made, as the window first shows.
try=0
for delay in now now now now now 0.001 0.003 0.01 0.03 0.1 0.3; do
  try=$((try + 1))
  start "startup_${try}_$delay"
  waited=$SECONDS  # no poll_until: its 0.1 s step would miss the moment
  until routes_signals "$pid" || gone "$pid" || [ $((SECONDS - waited)) -ge 10 ]; do :; done
  routes_signals "$pid" || fail "$name: the game never blocked the close signals: $(cat "$work/$name.out")"
  [ "$delay" = now ] || sleep "$delay"
  ends_cleanly TERM
done

# Before main, while the loader maps the game's libraries: strace holds the
# game for three seconds as it opens its Nth file (in the loader: the game has
# some eighty libraries), and the signal is sent then.
proper=$(dirname "$game")/libexec/corvane/corvane  # the game itself, which `corvane` runs
[ -x "$proper" ] || proper=$game
is_proper() { [ "$(readlink "/proc/$1/exe" 2>/dev/null)" = "$(realpath "$proper")" ]; }
for c in "TERM 3" "INT 20" "HUP 50"; do
  read -r sig nth <<<"$c"
  name=loading_${sig}_$nth
  dir=$work/$name
  mkdir -p "$dir"
  (cd "$dir" && exec env --default-signal=INT SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null \
     strace -f -o /dev/null -e trace=openat -e inject="openat:delay_enter=3s:when=$nth" "$game" >"$work/$name.out" 2>&1) &
  pid=$!
  child=""
  poll_until 10 eval 'child=$(pgrep -P "$pid") && is_proper "$child"' || fail "$name: the game did not start"
  sleep 0.3
  kill "-$sig" "$child"
  poll_until 30 gone "$pid" || fail "$name: SIG$sig did not end the game: $(cat "$work/$name.out")"
  status=0
  wait "$pid" || status=$?
  pid=""
  [ "$status" = 0 ] || fail "$name: exit status $status after SIG$sig: $(cat "$work/$name.out")"
  [ -z "$(ls -A "$dir")" ] || fail "$name: left behind: $(ls -A "$dir")"
  echo "$name: ended cleanly"
done
echo "close signals test passed ($fonts fonts)"
