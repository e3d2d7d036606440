#!/usr/bin/env bash
# With no display to reach, the game says so and ends at once, instead of
# running (and playing its music) with a window nobody can see.
set -euo pipefail
game=$1
work=$2
rm -rf "$work" && mkdir -p "$work" && cd "$work"
fail() { echo "FAIL: $*" >&2; exit 1; }

for display in "" ":99"; do
  status=0
  env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY="$display" SDL_AUDIODRIVER=dummy \
    timeout 20 "$game" >game.out 2>&1 || status=$?
  [ "$status" = 1 ] || fail "DISPLAY='$display': exit status $status, not 1: $(cat game.out)"
  grep -q '^Corvane: cannot open a window: no display' game.out ||
    fail "DISPLAY='$display': the error does not say why: $(cat game.out)"
  [ ! -e Intro.mp3 ] || fail "DISPLAY='$display': Intro.mp3 was left behind"
done
echo "no-display test passed"
