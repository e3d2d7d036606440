#!/bin/bash
# Makes the Wine prefix the Windows tests share, once: creating one takes about
# a minute, running in a made one a second.
#   prefix_setup.sh PREFIX
set -euo pipefail
export WINE_PREFIX_DIR=$1
command -v wine >/dev/null || { echo "SKIP: Wine is not installed (make windows installs it)"; exit 77; }
. "$(dirname "$0")/wine_lib.sh"
stamp="$WINEPREFIX/.corvane-ready"
version=$(wine --version)
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$version" ]; then
  echo "Wine prefix ready: $WINEPREFIX ($version)"
  exit 0
fi
rm -rf "$WINEPREFIX"
mkdir -p "$(dirname "$WINEPREFIX")"
start=$SECONDS
# No display: wineboot then makes the prefix without showing anything.
env -u DISPLAY -u WAYLAND_DISPLAY wineboot --init >/dev/null 2>&1
wineserver -w
[ -f "$WINEPREFIX/system.reg" ] || { echo "FAIL: wineboot made no prefix in $WINEPREFIX" >&2; exit 1; }
echo "$version" >"$stamp"
echo "Wine prefix made in $((SECONDS - start)) s: $WINEPREFIX ($version)"
