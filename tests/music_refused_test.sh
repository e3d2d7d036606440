#!/usr/bin/env bash
# The mixer refusing to play the track is said, not dropped: the game comes up
# silent and says why once on standard error, with no box (the round can go on).
set -euo pipefail
game=$1
shim=$2
work=$3
. "$(dirname "$0")/xvfb_lib.sh"
begin_window_test "$work"
start_game env SDL_AUDIODRIVER=dummy LD_PRELOAD="$shim" "$game"
said() { grep -q 'cannot play the music: no decoder could start (refused by the test)' game.out; }
poll_until 20 said || fail "the refusal was not said: $(cat game.out)"
no_error_box || fail "an error box appeared"
kill -TERM "$pid"
wait "$pid" || fail "the game exited with status $?: $(cat game.out)"
pid=""
[ "$(grep -c 'cannot play the music' game.out)" = 1 ] || fail "said more than once: $(cat game.out)"
echo "music refused test passed"
