#!/usr/bin/env bash
# The live figures of the default window and of --scale 2 in the same run, each
# beside the floor program, and the ratio of their whole-process CPU.
#   usage: bench/live_scaled.sh GAME FLOOR MP3
set -euo pipefail
here=$(dirname "$0")
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
"$here/live.sh" "$@" | tee "$out/1"
LIVE_ARGS="--scale 2" "$here/live.sh" "$@" | tee "$out/2"
cpu() { awk '/CPU while playing/ {print $(NF - 6)}' "$1"; }
awk -v a="$(cpu "$out/1")" -v b="$(cpu "$out/2")" \
  'BEGIN {if (a > 0) printf "whole-process CPU at --scale 2: %.2f x the default'"'"'s (goal <= 1.9)\n", b / a}'
