#!/usr/bin/env bash
# Smooth motion as presented: the real window under Xvfb (a 60 Hz display to
# the game, its mode saying 0 Hz) playing itself, smooth and with --no-smooth,
# beside corvane-floor presenting the same size at the same 60 Hz, at --scale 1
# and 2, in interleaved runs.
#
#   usage: bench/smooth.sh GAME FLOOR MP3
#
# For each run of SMOOTH_SECONDS (10) seconds, from the tick log's `frame`
# lines: frames presented a second, and the interval between presents in a
# round (p50, p95, max); the CPU of the whole process (all its threads) and of
# the X server, from schedstat, as % of one core; and CPU per presented frame.
# SMOOTH_RUNS (3) runs of each. Goals: >= 58 frames a second with p95 <= 20 ms;
# smooth / --no-smooth CPU <= their frames' ratio x 1.1.
set -euo pipefail
game=$(realpath "$1")
floor=$(realpath "$2")
track=$(realpath "$3")
runs=${SMOOTH_RUNS:-3}
seconds=${SMOOTH_SECONDS:-10}

. "$(dirname "$0")/live_lib.sh"
begin_live smooth "$track"


# One run of $1 (smooth, nosmooth, floor) at scale $2: its figures appended to $1.$2.*.
measure() {
  local who=$1 scale=$2 log=$work/log cmd
  case $who in
    smooth) cmd=("$game" --autopilot --scale "$scale") ;;
    nosmooth) cmd=("$game" --autopilot --no-smooth --scale "$scale") ;;
    floor) cmd=("$floor" floor.mp3 2048 16666667 $((600 * scale))) ;;
  esac
  rm -f "$log"
  CORVANE_TICK_LOG=$log SDL_AUDIODRIVER=dummy "${cmd[@]}" >"$who.out" 2>&1 &
  pid=$!
  poll_until 10 grep -qs '^shown' "$log" || { echo "smooth: $who showed no frame: $(cat "$who.out")"; exit 1; }
  sleep 2  # the autopilot's first round is under way
  local g0 x0 t0 g1 x1 t1
  g0=$(cpu_ns "$pid"); x0=$(cpu_ns "$xvfb"); t0=$(date +%s%N); local m0; m0=$(awk '$1 == "frame" {t = $4} END {print t}' "$log")
  sleep "$seconds"
  g1=$(cpu_ns "$pid"); x1=$(cpu_ns "$xvfb"); t1=$(date +%s%N)
  local m1; m1=$(awk '$1 == "frame" {t = $4} END {print t}' "$log")
  kill -TERM "$pid"
  wait "$pid" || true
  pid=""
  local wall=$((t1 - t0))
  # Frames presented between the two readings, by the game's own clock.
  awk -v a="$m0" -v b="$m1" '$1 == "frame" && $4 > a && $4 <= b' "$log" >frames
  local n; n=$(wc -l <frames)
  awk -v n="$n" -v a="$m0" -v b="$m1" 'BEGIN {printf "%.1f\n", (b > a ? n / ((b - a) / 1e9) : 0)}' >>"$who.$scale.fps"
  # Intervals within a round: both frames of a tick past the round's first.
  awk '{if (prev != "" && $2 > 1 && ptick > 1) print ($4 - prev) / 1e6; prev = $4; ptick = $2}' frames | sort -g >ivals
  [ "$who" = floor ] && awk '{if (prev != "") print ($4 - prev) / 1e6; prev = $4}' frames | sort -g >ivals
  awk '{v[NR] = $1} END {i = int(NR * 0.5) + 1; if (i > NR) i = NR; printf "%.2f\n", v[i]}' ivals >>"$who.$scale.p50"
  awk '{v[NR] = $1} END {i = int(NR * 0.95) + 1; if (i > NR) i = NR; printf "%.2f\n", v[i]}' ivals >>"$who.$scale.p95"
  awk '{v[NR] = $1} END {printf "%.2f\n", v[NR]}' ivals >>"$who.$scale.max"
  awk -v d=$((g1 - g0)) -v w="$wall" 'BEGIN {printf "%.2f\n", 100 * d / w}' >>"$who.$scale.cpu"
  awk -v d=$((x1 - x0)) -v w="$wall" 'BEGIN {printf "%.2f\n", 100 * d / w}' >>"$who.$scale.xcpu"
  awk -v d=$((g1 - g0 + x1 - x0)) -v n="$n" 'BEGIN {printf "%.3f\n", (n ? d / n / 1e6 : 0)}' >>"$who.$scale.perframe"
  printf '  scale %d, %-8s %5s frames/s, interval p50 %s p95 %s max %s ms; CPU game %s %%, X server %s %%, %s ms a frame\n' \
    "$scale" "$who" "$(tail -n1 "$who.$scale.fps")" "$(tail -n1 "$who.$scale.p50")" "$(tail -n1 "$who.$scale.p95")" \
    "$(tail -n1 "$who.$scale.max")" "$(tail -n1 "$who.$scale.cpu")" "$(tail -n1 "$who.$scale.xcpu")" \
    "$(tail -n1 "$who.$scale.perframe")"
}

echo
echo "smooth motion under Xvfb at 60 Hz (${runs} runs of ${seconds} s each, interleaved; load now: $(cut -d' ' -f1-3 /proc/loadavg))"
for run in $(seq "$runs"); do
  for scale in 1 2; do
    order="smooth nosmooth floor"
    [ $((run % 2)) = 0 ] && order="floor nosmooth smooth"
    for who in $order; do measure "$who" "$scale"; done
  done
done

echo "smooth medians (load now: $(cut -d' ' -f1-3 /proc/loadavg)):"
printf '  %-5s %-9s %8s %8s %8s %8s %9s %9s %10s\n' scale who frames/s p50_ms p95_ms max_ms game_%cpu X_%cpu ms/frame
for scale in 1 2; do
  for who in smooth nosmooth floor; do
    printf '  %-5s %-9s %8s %8s %8s %8s %9s %9s %10s\n' "$scale" "$who" "$(median <"$who.$scale.fps")" \
      "$(median <"$who.$scale.p50")" "$(median <"$who.$scale.p95")" "$(median <"$who.$scale.max")" \
      "$(median <"$who.$scale.cpu")" "$(median <"$who.$scale.xcpu")" "$(median <"$who.$scale.perframe")"
  done
  # Game plus X server: smooth against --no-smooth, held to their frames' ratio x 1.1;
  # and smooth against the floor at the same rate.
  awk -v sf="$(median <smooth.$scale.fps)" -v nf="$(median <nosmooth.$scale.fps)" \
      -v sc="$(paste smooth.$scale.cpu smooth.$scale.xcpu | awk '{print $1 + $2}' | median)" \
      -v nc="$(paste nosmooth.$scale.cpu nosmooth.$scale.xcpu | awk '{print $1 + $2}' | median)" \
      -v fc="$(paste floor.$scale.cpu floor.$scale.xcpu | awk '{print $1 + $2}' | median)" -v s="$scale" 'BEGIN {
        printf "  scale %d: game + X CPU smooth / --no-smooth %.2f, frames ratio %.2f (goal: CPU ratio <= %.2f); smooth / floor at 60 Hz %.2f; goal >= 58 frames/s: %s\n",
          s, (nc ? sc / nc : 0), (nf ? sf / nf : 0), (nf ? 1.1 * sf / nf : 0), (fc ? sc / fc : 0), (sf >= 58 ? "met" : "not met")}'
done
