#!/usr/bin/env bash
# Where the music file goes. Started by the desktop entry's Exec line (from the
# home folder, as a menu does), the game keeps Intro.mp3 in a folder of its own
# under XDG_RUNTIME_DIR; started from a terminal it keeps it in the working
# folder. When the runtime folder is missing or not the user's own, the game
# says so and uses the working folder. Each time the file is there while the
# window is open, nowhere else, and gone after a SIGTERM close with status 0.
set -euo pipefail
game=$1
desktop=$2
work=$3
. "$(dirname "$0")/xvfb_lib.sh"
# The entry asks for --scale auto: on this screen that is the usual 600 x 600.
XVFB_SCREEN=1280x1024x24 begin_window_test "$work"

# The entry's command, run the way a launcher runs it: the program from PATH.
mkdir bin && ln -s "$game" bin/corvane
exec_line=$(sed -n 's/^Exec=//p' "$desktop")
read -ra menu_cmd <<<"$exec_line"

# case  command  XDG_RUNTIME_DIR(- for unset)  where Intro.mp3 must be  what stderr must say
cases=(
  "menu      menu      $work/run        $work/run/corvane -"
  "terminal  terminal  $work/run        $work/home        -"
  "no_xdg    menu      -                $work/home        XDG_RUNTIME_DIR is not set"
  "not_own   menu      $work/linked     $work/home        is not a folder of this user"
)
mkdir -p run linked elsewhere && chmod 700 run
ln -s "$work/elsewhere" linked/corvane

for row in "${cases[@]}"; do
  read -r name how xdg where say <<<"$row"
  rm -rf home && mkdir home
  if [ "$how" = menu ]; then cmd=("${menu_cmd[@]}"); else cmd=(corvane); fi
  env_args=(-u XDG_RUNTIME_DIR)
  [ "$xdg" = - ] || env_args=(XDG_RUNTIME_DIR="$xdg")
  (cd home && exec env "${env_args[@]}" PATH="$work/bin:$PATH" SDL_AUDIODRIVER=dummy \
     "${cmd[@]}" >"$work/$name.out" 2>&1) &
  pid=$!
  [ -n "$(wait_game_window)" ] || fail "$name: no window came up: $(cat "$work/$name.out")"
  poll_until 10 test -f "$where/Intro.mp3" || fail "$name: no Intro.mp3 in $where"
  found=$(find "$work" -name Intro.mp3 | sort)
  [ "$found" = "$where/Intro.mp3" ] || fail "$name: Intro.mp3 found at: $found"
  if [ "$say" = - ]; then
    # The one-line notes on SDL's dummy audio driver and on the frames' path
    # (Xvfb has no GPU) are expected; nothing else.
    said=$(grep -v -e "^corvane: note: running on SDL's dummy audio driver" \
                   -e "^corvane: note: frames go through the window's surface" "$work/$name.out" || true)
    [ -z "$said" ] || fail "$name: the game said: $said"
  else
    grep -q "$say" "$work/$name.out" || fail "$name: the game did not say \"$say\": $(cat "$work/$name.out")"
  fi
  kill -TERM "$pid"
  status=0
  wait "$pid" || status=$?
  pid=""
  [ "$status" = 0 ] || fail "$name: exit status $status"
  [ -z "$(find "$work" -name Intro.mp3)" ] || fail "$name: Intro.mp3 left behind"
  echo "$name: passed"
done
[ "$(stat -c %a "$work/run/corvane")" = 700 ] || fail "the runtime folder is not private to the user"
[ -z "$(ls -A "$work/elsewhere")" ] || fail "the game wrote through a link: $(ls -A "$work/elsewhere")"
echo "menu launch test passed"
