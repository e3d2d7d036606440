#!/bin/bash
# corvane.exe under Wine with a file of its own in the way of Intro.mp3: the file
# is kept as it was, Windows' message box titled Corvane says why, Return
# dismisses it, and the game plays on silent and closes with status 0.
#   foreign_music_test.sh GAME_EXE WORK_DIR
set -uo pipefail
game=$1 work=$2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/wine_lib.sh"
begin_wine_game_test "$game" "$work"

echo "the user's own notes, not a track" >Intro.mp3
cp Intro.mp3 foreign.copy
start_wine_game SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=audio.raw "$game"
# The box is the window titled Corvane that is smaller than the game's.
box() { corvane_windows | awk '{ split($2, s, "x"); if (s[1] < 590) { print $1; exit } }'; }
box_shown() { [ -n "$(box)" ]; }
POLL_EVERY=0.5 poll_until 60 box_shown || fail "no message box appeared; the game said: $(cat game.out)"
grep -q 'Intro.mp3' game.out || fail "standard error does not name Intro.mp3: $(cat game.out)"
import -silent -window "$(box)" box.png 2>/dev/null || true
xdotool key Return
box_gone() { [ -z "$(box)" ]; }
poll_until 10 box_gone || fail "Return did not dismiss the message box"
cmp -s Intro.mp3 foreign.copy || fail "the foreign Intro.mp3 was changed"
ended && fail "the game ended with the box: $(cat game.out)"

close_wine_game_cleanly
cmp -s Intro.mp3 foreign.copy || fail "the foreign Intro.mp3 was removed or changed at close"
echo "Windows foreign music file test passed"
