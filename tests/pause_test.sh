#!/usr/bin/env bash
# Pausing the real window: P, focus loss and Space. The game plays itself, so a
# round is running; while it is paused two screenshots a second apart are the
# same and the tick timer does not fire; after the resume the round goes on.
# P holds the picture where it stood between two ticks: the paused window is
# corvane-sim's --fraction frame of the session recorded so far, with the
# fraction of the last frame the window presented (outside the Paused band).
set -euo pipefail
game=$1
sim=$2
work=$3
. "$(dirname "$0")/xvfb_lib.sh"
begin_window_test "$work"

start_game env CORVANE_TICK_LOG="$work/ticks" SDL_AUDIODRIVER=dummy "$game" --autopilot --record "$work/session.sim"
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
# Outside the Paused band (rows 240 to 359), pixel for pixel.
outside_band() { convert "$1" -crop 600x240+0+0 +repage "$2.top.png" && convert "$1" -crop 600x240+0+360 +repage "$2.bottom.png"; }
fraction=$(awk '$1 == "frame" {f = $3} END {print f}' ticks)
[ -n "$fraction" ] || fail "the tick log has no frame line"
# Where the picture stood, in ticks: the paused frame is no further on than the
# last moving frame plus the moment between the two frames (not a whole tick
# ahead, when a tick ran between that frame and the P). The moment is taken
# from the log's own times: under load a frame can come late.
# (A new round between the two restarts the count: nothing to compare then.)
read -r ahead between < <(awk '$1 == "frame" {pt = qt; p = q; pn = qn; qt = $2; q = $2 + $3; qn = $4}
             END {if (qt < pt) print "new-round 0"; else printf "%.3f %.3f\n", q - p, (qn - pn) / 33e6}' ticks)
[ "$ahead" = "new-round" ] || awk -v a="$ahead" -v b="$between" 'BEGIN {exit !(a >= 0 && a <= b + 0.1)}' ||
  fail "the paused picture stands $ahead ticks from the last frame before the pause, $between ticks of time before it"
"$sim" --dump-frame paused.sim.bmp --fraction "$fraction" session.sim || fail "corvane-sim refused the recording so far"
"$sim" --dump-frame tick.sim.bmp session.sim
outside_band "after P.a.png" window && outside_band paused.sim.bmp sim && outside_band tick.sim.bmp tick
for part in top bottom; do
  off=$(pixels_differ "window.$part.png" "sim.$part.png")
  [ "$off" = 0 ] || fail "paused at fraction $fraction: $off pixels of the window's $part differ from corvane-sim --fraction"
done
# Mid-round the picture stands between ticks, not on the last one.
if awk -v f="$fraction" 'BEGIN {exit !(f < 0.9)}'; then
  [ "$(pixels_differ window.top.png tick.top.png)" != 0 ] || [ "$(pixels_differ window.bottom.png tick.bottom.png)" != 0 ] ||
    fail "paused at fraction $fraction, the window shows the last tick itself"
fi
echo "paused at fraction $fraction ($ahead ticks on from the frame before, $between ticks of time after it): the window is corvane-sim's --fraction frame"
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
