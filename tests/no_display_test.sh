#!/usr/bin/env bash
# With no display to reach, the game says so and ends at once, instead of
# running (and playing its music) with a window nobody can see.
set -euo pipefail
game=$1
work=$2
rm -rf "$work" && mkdir -p "$work" && cd "$work"
fail() { echo "FAIL: $*" >&2; exit 1; }

# DISPLAY, and what the error says about it: "not set" only when it is not.
while IFS='|' read -r display says; do
  status=0
  env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY="$display" SDL_AUDIODRIVER=dummy \
    timeout 20 "$game" >game.out 2>&1 || status=$?
  [ "$status" = 1 ] || fail "DISPLAY='$display': exit status $status, not 1: $(cat game.out)"
  grep -qF "corvane: cannot open a window: no display could be reached$says" game.out ||
    fail "DISPLAY='$display': the error does not say \"$says\": $(cat game.out)"
  [ ! -e Intro.mp3 ] || fail "DISPLAY='$display': Intro.mp3 was left behind"
done <<'EOF'
| (neither DISPLAY nor WAYLAND_DISPLAY is set)
:99| at DISPLAY=':99'
EOF
echo "no-display test passed"
