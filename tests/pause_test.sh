#!/usr/bin/env bash
# Pausing the real window: P, focus loss and Space. The game plays itself, so a
# round is running; while it is paused two screenshots a second apart are the
# same and the tick timer does not fire; after the resume the round goes on.
set -euo pipefail
game=$1
work=$2
. "$(dirname "$0")/xvfb_lib.sh"
begin_window_test "$work"

start_game env CORVANE_TICK_LOG="$work/ticks" SDL_AUDIODRIVER=dummy "$game" --autopilot
viewable() { xwininfo -id "$win" | grep -q IsViewable; }
poll_until 10 viewable || fail "the window is not shown"
xdotool windowfocus --sync "$win"
shot() { import -silent -window "$win" "$1" 2>/dev/null; }
moving() { shot m1.png && sleep 0.2 && shot m2.png && [ "$(pixels_differ m1.png m2.png)" != 0 ]; }
# Held still for a second: two screenshots that far apart are the same.
held() {
  shot "$1.a.png" && sleep 1 && shot "$1.b.png" || fail "$1: no screenshot"
  [ "$(pixels_differ "$1.a.png" "$1.b.png")" = 0 ] || fail "$1: the frame moved while paused"
}
# The autopilot starts a round a second after the window opens.
poll_until 10 moving || fail "no round is running"

xdotool key --window "$win" p
sleep 0.3
held "after P"
xdotool key --window "$win" p
poll_until 10 moving || fail "P did not resume the round"

# Focus elsewhere (the root window) pauses; Space resumes without a boost.
xdotool windowfocus "$(xwininfo -root | awk '/Window id/ {print $4}')"
sleep 0.8
held "focus lost"
xdotool windowfocus --sync "$win"
xdotool key --window "$win" space
poll_until 10 moving || fail "Space did not resume the round"

close_game
# The tick timer (timer 0) was still for as long as each pause lasted: two gaps of a
# second and more between its expiries, each ended by a fresh start.
gaps=$(awk '$1 == "start" && $2 == 0 { if (last && $3 - last > 1.2e9) n++ } $1 == "tick" && $2 == 0 { last = $4 }
            END { print n + 0 }' ticks)
[ "$gaps" -ge 2 ] || fail "the tick timer fired during a pause ($gaps pauses without ticks found)"
echo "pause test passed"
