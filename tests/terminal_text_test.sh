#!/usr/bin/env bash
# Text from outside the game (a display's name, an environment variable, a
# file or folder name) reaches the terminal quoted, its control bytes as \xNN
# escapes: never the escape sequences themselves, which would recolour the
# terminal or retitle its window.
set -euo pipefail
game=$1
work=$2
. "$(dirname "$0")/xvfb_lib.sh"
begin_window_test "$work" none
export SDL_AUDIODRIVER=dummy
. "$(dirname "$0")/replay_lib.sh"

esc=$'\e[31mRED\e]0;TITLE\a'
shown='\x1b[31mRED\x1b]0;TITLE\x07'
# says NAME FILE TEXT: FILE holds TEXT, and no control byte but line ends.
says() {
  grep -qF -- "$3" "$2" || fail "$1: does not say \"$3\": $(cat -v "$2")"
  ! LC_ALL=C grep -q $'[\x01-\x09\x0b-\x1f\x7f]' "$2" || fail "$1: control bytes reach the terminal: $(cat -v "$2")"
}

# A display that cannot be reached, named by a hostile DISPLAY.
status=0
env -u WAYLAND_DISPLAY DISPLAY="$esc:5" "$game" >display.out 2>&1 || status=$?
[ "$status" = 1 ] || fail "display: status $status, not 1: $(cat -v display.out)"
says display display.out "no display could be reached at DISPLAY='$shown:5'"

# A runtime folder that is not a path (no display either, so status 1).
env -u WAYLAND_DISPLAY DISPLAY= XDG_RUNTIME_DIR="$esc" "$game" --runtime-dir >runtime.out 2>&1 || true
says runtime runtime.out "XDG_RUNTIME_DIR ('$shown') is not an absolute path"

# A recording deleted while the game records.
start_game_window "$game" --record "rec$esc.sim"
rm "rec$esc.sim"
xdotool key --window "$win" space
poll_until 10 eval '[ "$(caption)" = "Corvane – not recording" ]' || fail "deleted: caption '$(caption)'"
close_game
says deleted game.out "recording stopped: 'rec$shown.sim' was deleted"

# The music file's folder, in the error box's message: the whole name, quoted.
folder=$work/$esc
mkdir "$folder"
echo "my own song" >"$folder/Intro.mp3"
(cd "$folder" && exec "$game" >"$work/folder.out" 2>&1) &
pid=$!
poll_until 10 error_box_shown || fail "folder: no error box appeared: $(cat -v folder.out)"
xdotool key --window "$(error_box)" Return
poll_until 5 no_error_box || fail "folder: the error box did not close on Return"
close_game
says folder folder.out "cannot create '$work/$shown/Intro.mp3': a different file"
[ "$(cat "$folder/Intro.mp3")" = "my own song" ] || fail "folder: the user's Intro.mp3 changed"
echo "terminal text test passed"
