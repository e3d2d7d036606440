#!/bin/bash
# corvane.exe under Wine with its error box open (a foreign Intro.mp3 in the
# way): a WM_CLOSE (`taskkill` without /f) closes the box and ends the game
# within 3 s, with status 0 and no key pressed, the foreign file kept. Under a
# window manager (openbox), as on a desktop: on a bare X server Wine waits 2 s
# for the window manager it does not find each time it hides a window, the
# box's and then the game's, whatever the program does.
#   box_close_test.sh GAME_EXE WORK_DIR
set -uo pipefail
game=$1 work=$2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../xvfb_lib.sh"
. "$here/wine_lib.sh"
begin_wine_game_test "$game" "$work"
openbox >/dev/null 2>&1 &
wm=$!
on_exit() { close_wine_game; sleep 1; wine_end; kill "$wm" 2>/dev/null; }

echo "the user's own notes, not a track" >Intro.mp3
cp Intro.mp3 foreign.copy
start_wine_game SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=audio.raw "$game"
# Framed by the window manager, the game window and the box are the two
# windows shown under the name Corvane.
shown() { xdotool search --onlyvisible --name '^Corvane$' 2>/dev/null | wc -l; }
POLL_EVERY=0.5 poll_until 60 eval '[ "$(shown)" -ge 2 ]' || fail "no box over the game window: $(cat game.out)"
grep -q 'Intro.mp3' game.out || fail "standard error does not name Intro.mp3: $(cat game.out)"
sleep 1  # the box settled, as a player would see it
started=$(date +%s%N)
close_wine_game
POLL_EVERY=0.05 poll_until 3 ended || fail "the game did not end within 3 s of a WM_CLOSE with its box open"
echo "ended $((($(date +%s%N) - started) / 1000000)) ms after the WM_CLOSE was sent"
wait "$pid"
status=$?
pid=""
[ "$status" = 0 ] || fail "the game exited with status $status: $(cat game.out)"
cmp -s Intro.mp3 foreign.copy || fail "the foreign Intro.mp3 was removed or changed"
echo "Windows box close test passed"
