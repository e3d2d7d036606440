#!/bin/bash
# corvane.exe under Wine and Xvfb: the start frame matches the Linux build's
# pixel for pixel, Intro.mp3 is there while the game runs (with no temporary
# beside it) and gone after a
# WM_CLOSE (what the close button sends), and the exit status is 0.
#   game_test.sh LINUX_SIM GAME_EXE WORK_DIR
set -uo pipefail
linux_sim=$1 game=$2 work=$3
here=$(cd "$(dirname "$0")" && pwd)
. "$here/wine_lib.sh"
begin_wine_game_test "$game" "$work"

"$linux_sim" --dump-frame linux-start.bmp </dev/null || fail "the Linux simulator wrote no start frame"
start=$SECONDS
start_wine_game SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=audio.raw "$game"
wait_wine_window || fail "no window titled Corvane appeared; the game said: $(cat game.out)"
shows_start() { client_shot wine-start.png && [ "$(pixels_differ wine-start.png linux-start.bmp)" = 0 ]; }
POLL_EVERY=0.5 poll_until 60 shows_start ||
  fail "the client area does not show the Linux start frame ($(pixels_differ wine-start.png linux-start.bmp) pixels differ); the game said: $(cat game.out)"
echo "start frame shown $((SECONDS - start)) s after starting wine"
[ -f Intro.mp3 ] || fail "Intro.mp3 was not written while the window is open"
cmp -s Intro.mp3 "$here/../../assets/Intro.mp3" || fail "Intro.mp3 is not the track"
# As Windows lists the folder (hidden files left out): Intro.mp3, and not
# the temporary it was written under.
listing=$(wine cmd /c dir /b 2>/dev/null | tr -d '\r')
echo "the folder as Windows lists it: $(tr '\n' ' ' <<<"$listing")"
grep -qx Intro.mp3 <<<"$listing" || fail "Windows does not list Intro.mp3 while the game runs"
! grep -q '^Intro\.mp3\.' <<<"$listing" || fail "Windows lists a temporary beside Intro.mp3: $listing"
others=$(find . -maxdepth 1 -name 'Intro.mp3.*')
[ -z "$others" ] || fail "beside Intro.mp3 while the game runs, hidden: $others"

close_wine_game_cleanly
[ ! -e Intro.mp3 ] || fail "Intro.mp3 is still there after close"
echo "Windows start frame test passed"
