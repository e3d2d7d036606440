#!/usr/bin/env bash
# The committed pictures and desktop icons are what tools/artgen draws today,
# byte for byte, so `make assets` changes nothing unless the drawing changed.
set -euo pipefail
artgen=$1
assets=$2
work=$3
rm -rf "$work" && mkdir -p "$work"
"$artgen" "$work" >/dev/null
status=0
for f in $(cd "$work" && find . -type f -printf '%P\n' | sort); do
  cmp -s "$work/$f" "$assets/$f" || { echo "FAIL: assets/$f differs from what artgen draws" >&2; status=1; }
done
[ "$status" = 0 ] && echo "assets test passed"
exit "$status"
