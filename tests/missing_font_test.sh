#!/usr/bin/env bash
# With no font installed the window still shows its first frame (the start
# picture draws no text), then stops with the error that names the face and
# the package to install, exit status 1, and leaves no music file behind.
set -euo pipefail
game=$1
work=$2
. "$(dirname "$0")/xvfb_lib.sh"
begin_window_test "$work" none
# A fontconfig that knows no folder with fonts in it.
mkdir -p empty cache
cat >fonts.conf <<CONF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig><dir>$PWD/empty</dir><cachedir>$PWD/cache</cachedir></fontconfig>
CONF
status=0
FONTCONFIG_FILE=$PWD/fonts.conf CORVANE_TICK_LOG=$PWD/ticks SDL_AUDIODRIVER=dummy \
  timeout 60 "$game" >game.out 2>&1 || status=$?
[ "$status" = 1 ] || fail "exit status $status, not 1: $(cat game.out)"
grep -q '^shown ' ticks || fail "no first frame was shown before the error: $(cat game.out)"
grep -qF 'corvane: no usable font for "Fixedsys"' game.out || fail "the error does not name the font: $(cat game.out)"
grep -qF 'install fonts-dejavu-core' game.out || fail "the error does not name the package: $(cat game.out)"
[ ! -e Intro.mp3 ] || fail "Intro.mp3 was written although the game stopped before the music"
echo "missing font test passed"
