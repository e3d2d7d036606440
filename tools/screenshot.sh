#!/usr/bin/env bash
# Takes a screenshot of the real game window under Xvfb: the start screen, then a
# moment of play with the autopilot. Usage: tools/screenshot.sh GAME OUT.png
set -euo pipefail
if [ "${1:-}" = --help ] || [ $# -ne 2 ]; then
  echo "usage: $0 GAME OUT.png   (needs Xvfb, xdotool, ImageMagick)"; exit 0
fi
game=$(realpath "$1"); out=$(realpath -m "$2")
work=$(mktemp -d)
display=""
for n in $(seq 131 170); do
  if [ ! -e /tmp/.X11-unix/X$n ] && [ ! -e /tmp/.X$n-lock ]; then display=:$n; break; fi
done
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; [ -n "${pid:-}" ] && kill $pid 2>/dev/null; rm -rf "$work"' EXIT
export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
cd "$work"
SDL_AUDIODRIVER=dummy "$game" --autopilot >/dev/null 2>&1 &
pid=$!
for _ in $(seq 100); do win=$(xdotool search --name '^Corvane$' 2>/dev/null | head -n1 || true); [ -n "$win" ] && break; sleep 0.1; done
sleep 0.5
import -silent -window "$win" "$work/start.png"
sleep 9   # the autopilot starts a round after a second and plays on
import -silent -window "$win" "$work/play.png"
convert "$work/start.png" "$work/play.png" +append -resize 50% "$out"
echo "wrote $out"
