#!/usr/bin/env bash
# Takes a screenshot of the real game window under Xvfb: the start screen, then a
# moment of play with the autopilot. Usage: tools/screenshot.sh GAME OUT.png
set -euo pipefail
if [ "${1:-}" = --help ] || [ $# -ne 2 ]; then
  echo "usage: $0 GAME OUT.png   (needs Xvfb, xdotool, ImageMagick)"; exit 0
fi
game=$(realpath "$1"); out=$(realpath -m "$2")
work=$(mktemp -d)
. "$(dirname "$(realpath "$0")")/../tests/xvfb_lib.sh"
start_xvfb
trap '[ -n "${pid:-}" ] && kill $pid 2>/dev/null && wait $pid; kill $xvfb 2>/dev/null; rm -rf "$work"' EXIT
cd "$work"
SDL_AUDIODRIVER=dummy "$game" --autopilot >/dev/null 2>&1 &
pid=$!
win=$(wait_game_window)
sleep 0.5
import -silent -window "$win" "$work/start.png"
sleep 9   # the autopilot starts a round after a second and plays on
import -silent -window "$win" "$work/play.png"
convert "$work/start.png" "$work/play.png" +append -resize 50% "$out"
echo "wrote $out"
