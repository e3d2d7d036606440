#!/usr/bin/env bash
# The live figures of the default window and of --scale 2 in the same run, each
# beside the floor program, and the ratio of their CPU, the X server's counted
# with the game's: at --scale 2 the server copies four times the pixels.
#   usage: bench/live_scaled.sh GAME FLOOR MP3
set -euo pipefail
here=$(dirname "$0")
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
"$here/live.sh" "$@" | tee "$out/1"
LIVE_ARGS="--scale 2" "$here/live.sh" "$@" | tee "$out/2"
# A row's game figure: the sixth field from its end (game unit floor unit ratio spread goal).
figure() { awk -v row="$2" 'index($0, row) {print $(NF - 6)}' "$1"; }
for row in "CPU while playing" "CPU playing + X server"; do
  awk -v what="$row" -v a="$(figure "$out/1" "$row")" -v b="$(figure "$out/2" "$row")" \
    'BEGIN {if (a > 0) printf "%s at --scale 2: %.2f x the default'"'"'s\n", what, b / a}'
done
echo "(goal for the game with the X server: <= 1.9)"

