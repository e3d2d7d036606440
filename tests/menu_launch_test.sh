#!/usr/bin/env bash
# Where the music file goes. Started by the desktop entry's Exec line (from the
# home folder, as a menu does), the game keeps Intro.mp3 in a folder of its own
# under XDG_RUNTIME_DIR; started from a terminal it keeps it in the working
# folder. A folder of that name the user made is used as it is, when others
# cannot write in it; when the runtime folder is missing, not the user's own
# or open to others' writing, the game says so, leaves it as it is and uses
# the working folder. Each time the file is there while the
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
  "users_own menu      $work/own        $work/own/corvane -"
  "open      menu      $work/open       $work/home        can be written by other users (mode 0777), so the game does not use it"
)
mkdir -p run linked elsewhere && chmod 700 run
ln -s "$work/elsewhere" linked/corvane
# The user's own folder of that name, which others may read, with a file of theirs.
mkdir -p own/corvane && chmod 755 own/corvane && echo "my notes" >own/corvane/notes.txt
# One that others may write in.
mkdir -p open/corvane && chmod 777 open/corvane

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
    # Silent but for the notes: SDL's dummy audio driver plays nothing, said
    # once word for word, and the frames' path (Xvfb has no GPU).
    note="corvane: note: running on SDL's dummy audio driver: nothing is heard"
    [ "$(grep -c -x -F -e "$note" "$work/$name.out")" = 1 ] ||
      fail "$name: the game did not say the dummy driver's note once: $(cat "$work/$name.out")"
    said=$(grep -v -x -F -e "$note" "$work/$name.out" | grep -v "^corvane: note: frames go through the window's surface at " || true)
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
# The folders the game did not make keep their modes and files.
[ "$(stat -c %a "$work/own/corvane")" = 755 ] || fail "the user's own folder became $(stat -c %a "$work/own/corvane")"
[ "$(ls -A "$work/own/corvane")" = notes.txt ] && [ "$(cat "$work/own/corvane/notes.txt")" = "my notes" ] ||
  fail "the user's own folder holds: $(ls -A "$work/own/corvane")"
[ "$(stat -c %a "$work/open/corvane")" = 777 ] || fail "the folder open to all became $(stat -c %a "$work/open/corvane")"
[ -z "$(ls -A "$work/elsewhere")" ] || fail "the game wrote through a link: $(ls -A "$work/elsewhere")"
echo "menu launch test passed"
