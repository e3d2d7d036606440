#!/usr/bin/env bash
# Frames at the display's rate through the real window under Xvfb (a 60 Hz
# display to the game), read from its tick log while it plays itself: within a
# round, smooth motion presents about two frames a tick, each later in the tick
# than the one before; --no-smooth presents the tick's own frame, one a tick.
set -euo pipefail
game=$(realpath "$1")
work=$2
. "$(dirname "$0")/xvfb_lib.sh"
begin_window_test "$work"

# play NAME ARGS...: 4 s of the autopilot; its tick log in NAME.ticks.
play() {
  local name=$1
  shift
  start_game env CORVANE_TICK_LOG="$work/$name.ticks" SDL_AUDIODRIVER=dummy "$game" --autopilot "$@"
  sleep 4
  kill -TERM "$pid"
  wait "$pid" || fail "$name: the game exited with status $?"
  pid=""
}
play smooth
play plain --no-smooth

# The first round's frames (from its tick 2 on), up to its end if it ends
# (then the crash's frame is the tick's own); fractions in thousandths.
# Without smooth motion a round's end shows as its tick's frame drawn again.
round() {
  awk '$1 == "frame" && $2 > 1 && !over {
         if (!smooth && $2 == tick) {over = 1; next}
         print $2, $3 * 1000; tick = $2; if (smooth && $3 == "1.000") over = 1}' smooth="$2" "$1"
}
count() { awk -v w="$2" '{f++; t[$1] = 1} END {if (w == "frames") print f + 0; else print length(t)}' "$1"; }
round smooth.ticks 1 >smooth.round
frames=$(count smooth.round frames) ticks=$(count smooth.round ticks)
[ "$ticks" -ge 60 ] || fail "smooth: only $ticks ticks of a round were presented"
awk -v f="$frames" -v t="$ticks" 'BEGIN {exit !(f >= 1.7 * t)}' ||
  fail "smooth: $frames frames over $ticks ticks, not about two a tick"
# Within a tick the picture only moves on.
awk '{if ($1 == tick && $2 <= last) bad++; tick = $1; last = $2} END {exit bad > 0}' smooth.round ||
  fail "smooth: a frame went back within its tick"

round plain.ticks 0 >plain.round
frames=$(count plain.round frames) ticks=$(count plain.round ticks)
grep '^frame' plain.ticks | awk '$3 != "1.000" {exit 1}' || fail "--no-smooth: a frame between two ticks"
[ "$ticks" -ge 60 ] || fail "--no-smooth: only $ticks ticks of a round were presented"
awk -v f="$frames" -v t="$ticks" 'BEGIN {exit !(f <= t + 3 && f >= t - 3)}' ||
  fail "--no-smooth: $frames frames over $ticks ticks, not one a tick"

echo "smooth test passed: $(count smooth.round frames) frames over $(count smooth.round ticks) ticks smooth, one a tick plain"
