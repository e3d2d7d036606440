#!/usr/bin/env bash
# Holding space in the real window under Xvfb, with the X server's key repeat
# off, at its default and fast: the game renews the boost itself, so a held
# space climbs from a running round and from the start screen, the first
# renewal within 100 ms of the press; the server's repeats of space are
# dropped, so a crash stays on the screen until a fresh press, and a tap right
# after it restarts at once. Each session is recorded; corvane-sim --trace of
# the recording gives the shuttle's Top at every tick, and the tick log when
# space went down, was renewed, repeated by the server and let go.
set -euo pipefail
game=$1
sim=$2
work=$3
. "$(dirname "$0")/xvfb_lib.sh"
begin_window_test "$work"

viewable() { xwininfo -id "$win" | grep -q IsViewable; }

# play NAME REPEAT FROM HOLD [AFTER]: one session. REPEAT is what `xset r` is
# given; FROM "running" taps space first and holds 0.25 s into the round,
# "start" holds from the start screen; HOLD seconds held; AFTER "tap" taps
# space at once after letting go.
play() {
  local name=$1 repeat=$2 from=$3 hold=$4 after=${5:-}
  xset r on
  # shellcheck disable=SC2086
  xset r $repeat
  rm -f "$name.sim" "$name.ticks"
  start_game env CORVANE_TICK_LOG="$PWD/$name.ticks" SDL_AUDIODRIVER=dummy "$game" --record "$name.sim"
  poll_until 10 viewable || fail "$name: the window is not shown"
  xdotool windowfocus --sync "$win"
  sleep 0.5
  # Through the server's keyboard (XTEST), not sent to the window: only such
  # keys repeat.
  if [ "$from" = running ]; then
    xdotool key space
    sleep 0.25
  fi
  xdotool keydown space
  sleep "$hold"
  xdotool keyup space
  [ "$after" != tap ] || xdotool key space
  sleep 0.4
  kill -TERM "$pid"
  wait "$pid" || fail "$name: the game exited with status $?: $(cat game.out)"
  pid=""
}

# The trace as "EVENT TIMER TOP VISIBLE", one line an event.
shuttle() {
  "$sim" --trace "$1" |
    sed -E 's/^\{"ev":"([a-z]+)".*"timer":(true|false).*"Image1":\[-?[0-9]+,(-?[0-9]+),(true|false).*/\1 \2 \3 \4/'
}

# measure NAME FROM: the figures of a session, as "name=value" words: ticks
# held, the Top at the held press, the highest (max_top, lowest on the
# screen) and the lowest Top while held, the Top at the last tick held,
# whether it crashed while held and where, the first renewal's delay in ms,
# the server's repeats dropped, and whether the recording's space keys are
# exactly the presses and renewals.
measure() {
  local name=$1 from=$2 nth
  nth=$([ "$from" = running ] && echo 2 || echo 1)
  read -r held renew_ms repeats logged <<<"$(awk -v nth="$nth" '
    $1 == "key" && $2 == 32 && $3 == "press" && ++n == nth { press = $4 }
    $1 == "key" && $2 == 32 && $3 == "up" && press && !up { up = $4 }
    $1 == "key" && $2 == 32 && $3 == "renew" && press && !renew { renew = $4 }
    $1 == "key" && $2 == 32 && $3 == "repeat" { repeats++ }
    $1 == "key" && $2 == 32 && ($3 == "press" || $3 == "renew") { logged++ }
    $1 == "tick" && $2 == 0 { now[++ticks] = $4 }
    END {
      for (i = 1; i <= ticks; i++) if (now[i] > press && now[i] < up) held++
      printf "%d %.1f %d %d\n", held, renew ? (renew - press) / 1e6 : -1, repeats, logged
    }' "$name.ticks")"
  local recorded
  recorded=$(grep -c '^key 32$' "$name.sim" || true)
  shuttle "$name.sim" | awk -v nth="$nth" -v held="$held" -v renew_ms="$renew_ms" -v repeats="$repeats" \
    -v same=$([ "$recorded" = "$logged" ] && echo yes || echo "no($recorded recorded, $logged pressed or renewed)") '
    $1 == "key" && !press && ++keys == nth { press = 1; top = max = min = last = $3; next }
    press && $1 == "tick" && ticks < held {
      ticks++
      if ($4 == "false") { crashed = crashed ? crashed : $3; next }
      if ($3 > max) max = $3
      if ($3 < min) min = $3
      last = $3
    }
    END {
      printf "held_ticks=%d press_top=%d max_top=%d min_top=%d last_top=%d crashed_at=%s first_renewal_ms=%s repeats_dropped=%d keys_recorded_as_pressed=%s\n",
        held, top, max, min, last, crashed ? crashed : "none", renew_ms, repeats, same
    }'
}

# Each word of the figures as a shell variable.
figures() {
  local w
  for w in $1; do printf -v "${w%%=*}" '%s' "${w#*=}"; done
}

#    name            xset r          from     held  after
cases=(
  "off_running     off             running  1.5"
  "default_running 'rate 660 25'   running  1.5"
  "fast_running    'rate 100 60'   running  1.5"
  "off_start       off             start    1.5"
  "fast_start      'rate 100 60'   start    1.5"
  "crash           'rate 100 60'   start    3.5   tap"
)
for row in "${cases[@]}"; do
  eval "set -- $row"
  name=$1 repeat=$2 from=$3 hold=$4 after=${5:-}
  play "$name" "$repeat" "$from" "$hold" "$after"
  out=$(measure "$name" "$from")
  echo "$name: $out"
  figures "$out"
  [ "$held_ticks" -ge 30 ] || fail "$name: only $held_ticks ticks ran while space was held"
  [ "$keys_recorded_as_pressed" = yes ] ||
    fail "$name: the recording's space keys are not the presses and renewals: $keys_recorded_as_pressed"
  awk -v ms="$first_renewal_ms" 'BEGIN { exit !(ms >= 0 && ms <= 100) }' ||
    fail "$name: the first renewal came $first_renewal_ms ms after the press"
  case $repeat in
    off) [ "$repeats_dropped" = 0 ] || fail "$name: $repeats_dropped repeats with the server's repeat off" ;;
    *rate\ 100*) [ "$repeats_dropped" -gt 10 ] || fail "$name: the server repeated space only $repeats_dropped times" ;;
  esac
  [ "$max_top" -le $((press_top + 20)) ] ||
    fail "$name: held, the shuttle sank to $max_top, $((max_top - press_top)) px below its $press_top at the press"
  [ "$min_top" -le $((press_top - 100)) ] || fail "$name: held, the shuttle climbed only to $min_top from $press_top"
  [ "$crashed_at" = none ] || [ "$crashed_at" -le 572 ] || fail "$name: held, the shuttle hit the floor"
  summary=$("$sim" --summary "$name.sim")
  if [ "$name" = crash ]; then
    # Held on for seconds after the crash, with the server repeating space:
    # the round over stays; the tap right after letting go starts the next.
    [ "$crashed_at" != none ] || fail "$name: 3.5 s held and no crash"
    [[ "$summary" == *'"rounds":2,'* ]] || fail "$name: $summary, not the held round and the tap's"
    last_key=$(shuttle "$name.sim" | grep '^key ' | tail -n 1)
    [[ "$last_key" == "key true 250 true" ]] || fail "$name: the tap after the crash did not start a round: $last_key"
  else
    [[ "$summary" == *'"rounds":1,'* ]] || fail "$name: $summary, not one round"
  fi
done
echo "held space test passed"
