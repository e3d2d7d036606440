#!/usr/bin/env bash
# The real game's music under Xvfb, with SDL's disk audio driver writing what
# would be heard as fast as it can: the track plays through twice and more,
# each play starting with its first music right after the last sample of the
# one before, and "Intro.mp3" is there while the window is open and gone once
# it closes.
set -euo pipefail
game=$1
check=$2
track=$3
work=$4
. "$(dirname "$0")/xvfb_lib.sh"
begin_window_test "$work"

start_game env SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/audio.raw" SDL_DISKAUDIODELAY=0 "$game"
# The music starts right after the first frame, so the file may come a moment after the window.
poll_until 10 test -f Intro.mp3 || fail "Intro.mp3 was not written while the window is open"
grep -q "on SDL's disk audio driver" game.out || fail "the game did not say it plays on the disk driver: $(cat game.out)"

# Two plays of the track (11,284,992 samples of 16-bit stereo each), and room
# for one more: the driver writes silence at full speed while the game is still
# loading the track, and on a busy machine that can be many seconds of it.
want=$((3 * 11284992 * 4))
written() { [ "$(stat -c %s audio.raw 2>/dev/null || echo 0)" -ge "$want" ]; }
started=$SECONDS
poll_until 240 written || fail "the game wrote $(stat -c %s audio.raw 2>/dev/null || echo 0) of $want bytes"
echo "two plays written in $((SECONDS - started)) s"

kill -TERM "$pid"
poll_until 10 eval '! kill -0 "$pid" 2>/dev/null' || fail "the game did not close on SIGTERM"
status=0
wait "$pid" || status=$?
pid=""
[ "$status" = 0 ] || fail "the game exited with status $status: $(cat game.out)"
[ ! -e Intro.mp3 ] || fail "Intro.mp3 is still there after close"

"$check" audio.raw "$track" 2 || fail "the music did not loop seamlessly"
rm -f audio.raw
echo "music loop test passed"
