#!/bin/bash
# corvane.exe --autopilot under Wine plays until the hidden message shows, and
# closes with status 0 on WM_CLOSE, its music file gone.
#   autopilot_test.sh GAME_EXE WORK_DIR
set -uo pipefail
game=$1 work=$2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/wine_lib.sh"
begin_wine_game_test "$game" "$work"

start_wine_game SDL_AUDIODRIVER=dummy "$game" --autopilot
wait_wine_window || fail "no window titled Corvane appeared; the game said: $(cat game.out)"
# The message box: its top rows are the window colour (black) and it holds white text.
shown() { client_shot shot.png && message_in shot.png; }
start=$SECONDS
POLL_EVERY=1 poll_until 240 shown || fail "no message after $((SECONDS - start)) s; the game said: $(cat game.out)"
echo "message shown after about $((SECONDS - start)) s"
[ -f Intro.mp3 ] || fail "Intro.mp3 is missing while the game runs"
close_wine_game_cleanly
[ ! -e Intro.mp3 ] || fail "Intro.mp3 is still there after close"
echo "Windows autopilot test passed"
