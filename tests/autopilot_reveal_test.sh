#!/usr/bin/env bash
# The real window plays itself with --autopilot and, some 46 seconds in (42
# columns at 33 ms a tick), shows the hidden message in its black box.
set -euo pipefail
game=$1
work=$2
. "$(dirname "$0")/xvfb_lib.sh"
begin_window_test "$work"

start_game env SDL_AUDIODRIVER=dummy "$game" --autopilot

# The message box: its top rows are the window colour (black) and it holds white text.
shown() { import -silent -window "$win" shot.png 2>/dev/null && message_in shot.png; }

start=$SECONDS
# A screenshot a second is plenty, and leaves the game its CPU.
POLL_EVERY=1 poll_until 150 shown || fail "no message after $((SECONDS - start)) s"
echo "message shown after about $((SECONDS - start)) s"
close_game
echo "autopilot reveal test passed"
