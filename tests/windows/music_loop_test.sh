#!/bin/bash
# corvane.exe's music under Wine, through SDL's disk audio driver at full
# speed: the track plays through twice and more, each play straight after the
# one before (the Linux loop test's seam checks), and Intro.mp3 is gone after
# a WM_CLOSE.
#   music_loop_test.sh GAME_EXE LOOP_CHECK TRACK WORK_DIR
set -uo pipefail
game=$1 check=$2 track=$3 work=$4
here=$(cd "$(dirname "$0")" && pwd)
. "$here/wine_lib.sh"
begin_wine_game_test "$game" "$work"

# SDL 2.26's getenv on Windows returns one shared buffer, so the disk driver's
# file name would become the value of SDL_DISKAUDIODELAY read right after it;
# its default name is a constant and survives: sdlaudio.raw in the working folder.
start_wine_game SDL_AUDIODRIVER=disk SDL_DISKAUDIODELAY=0 "$game"
poll_until 60 test -f Intro.mp3 || fail "Intro.mp3 was not written: $(cat game.out)"
# Two plays of the track (16-bit stereo) and room for a third, as on Linux.
want=$((3 * 11284992 * 4))
written() { [ "$(stat -c %s sdlaudio.raw 2>/dev/null || echo 0)" -ge "$want" ]; }
started=$SECONDS
poll_until 300 written || fail "the game wrote $(stat -c %s sdlaudio.raw 2>/dev/null || echo 0) of $want bytes: $(cat game.out)"
echo "two plays written in $((SECONDS - started)) s"
grep -q "on SDL's disk audio driver" game.out || fail "the game did not say it plays on the disk driver: $(cat game.out)"

close_wine_game_cleanly
[ ! -e Intro.mp3 ] || fail "Intro.mp3 is still there after close"
"$check" sdlaudio.raw "$track" 2 || fail "the music did not loop seamlessly"
rm -f sdlaudio.raw
echo "Windows music loop test passed"
