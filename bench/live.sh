#!/usr/bin/env bash
# The game as it runs: the real window under Xvfb playing itself (--autopilot)
# for LIVE_SECONDS (20) seconds, LIVE_RUNS (3) times. Prints per run and as the
# median of the runs: CPU of the whole process and of each thread, the tick
# interval and its deviation from the 33 ms period, periods skipped, the time
# from start to the first frame shown, and peak resident memory.
#
# The game writes its timer's deadlines and expiries to the file named by
# CORVANE_TICK_LOG; LIVE_ARGS adds options (--scale 2). Sound goes to SDL's
# dummy driver, which still runs the audio
# thread and decodes the track at its real pace; nothing needs a sound card.
set -euo pipefail
game=$(realpath "$1")
runs=${LIVE_RUNS:-3}
seconds=${LIVE_SECONDS:-20}
period_ns=33000000

if ! command -v Xvfb >/dev/null; then
  echo "live figures skipped: Xvfb is not installed (apt-get install xvfb)"
  exit 0
fi
. "$(dirname "$0")/../tests/xvfb_lib.sh"
work=$(mktemp -d)
trap '[ -n "${pid:-}" ] && kill -9 "$pid" 2>/dev/null; [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null; rm -rf "$work"' EXIT
cd "$work"
start_xvfb

# CPU time of every thread of the game as "name/tid ns". schedstat counts
# nanoseconds on the CPU; the tick-sampled times in stat under-count a thread
# that wakes on a timer just after the kernel's tick and sleeps again before
# the next one, which is exactly how the game's loop runs.
threads_of() {
  for t in /proc/"$1"/task/*; do
    local name
    name=$(tr ' ' _ <"$t/comm" 2>/dev/null) || continue
    [ "${t##*/}" = "$1" ] && name="$name(loop)"
    printf '%s/%s %s\n' "$name" "${t##*/}" "$(cut -d' ' -f1 "$t/schedstat" 2>/dev/null)"
  done
}
median() { sort -g | awk '{v[NR] = $1} END {if (NR) print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2)}'; }

echo
echo "live: the window under Xvfb with --autopilot ${LIVE_ARGS:-}, ${seconds} s, ${runs} runs (load now: $(cut -d' ' -f1-3 /proc/loadavg))"
for run in $(seq "$runs"); do
  log=$work/ticks.$run
  t0=${EPOCHREALTIME/./}
  # shellcheck disable=SC2086  # LIVE_ARGS is split into options on purpose
  CORVANE_TICK_LOG=$log SDL_AUDIODRIVER=dummy "$game" --autopilot ${LIVE_ARGS:-} >game.out 2>&1 &
  pid=$!
  poll_until 10 grep -qs '^frame' "$log" || { echo "live: no frame shown; the game said: $(cat game.out)"; exit 1; }
  threads_of $pid >threads0; w0=${EPOCHREALTIME/./}
  sleep "$seconds"
  threads_of $pid >threads1; w1=${EPOCHREALTIME/./}
  rss=$(awk '/VmHWM/ {print $2}' /proc/$pid/status)
  kill -TERM $pid; wait $pid || true; pid=""
  wall_s=$(awk -v a="$w0" -v b="$w1" 'BEGIN {print (b - a) / 1e6}')

  # Threads by name, those with the same name added up; the process is their sum.
  join <(sort threads0) <(sort threads1) | awk -v s="$wall_s" '
    {sub("/.*", "", $1); d[$1] += $3 - $2} END {for (n in d) printf "%s %.2f\n", n, 100 * d[n] / 1e9 / s}' >threads.$run
  awk '{s += $2} END {printf "%.2f\n", s}' threads.$run >>cpu.all
  cat threads.$run >>threads.all
  awk -v t0="$t0" '/^frame/ {printf "%.1f\n", ($3 / 1000 - t0) / 1000}' "$log" >>first.all
  echo "$((rss / 1024))" >>rss.all

  # Timer1 is the window's first timer. Within each enabled stretch: intervals
  # between expiries, and whether each deadline lies on the stretch's 33 ms grid.
  awk -v p="$period_ns" -v ivals="ivals.$run" '
    $1 == "start" && $2 == 0 {due = $3; prev = ""; next}
    $1 == "tick" && $2 == 0 {
      d = $3 - due
      if (d % p == 0) skipped += d / p - (prev == "" ? 0 : 1); else restarts++
      due = $3
      if (prev != "") print ($4 - prev) / 1e6, (d % p == 0 ? d / p : 1) >ivals
      prev = $4; ticks++
    }
    END {printf "%d %d %d\n", ticks, skipped, restarts}' "$log" >counts.$run
  read -r ticks skipped restarts <counts.$run
  mean=$(awk '{s += $1} END {if (NR) printf "%.3f", s / NR}' "ivals.$run")
  # Time per period on the grid: 33 ms exactly when nothing drifts, skips or not.
  per=$(awk '{s += $1; n += $2} END {if (n) printf "%.3f", s / n}' "ivals.$run")
  p50=$(awk '{d = $1 - 33; print d < 0 ? -d : d}' "ivals.$run" | sort -g | awk '{v[NR] = $1} END {printf "%.3f", v[int(NR * 0.5) + 1]}')
  p99=$(awk '{d = $1 - 33; print d < 0 ? -d : d}' "ivals.$run" | sort -g | awk '{v[NR] = $1} END {i = int(NR * 0.99) + 1; if (i > NR) i = NR; printf "%.3f", v[i]}')
  echo "$mean" >>mean.all; echo "$per" >>per.all; echo "$p50" >>p50.all; echo "$p99" >>p99.all
  echo "$skipped" >>skipped.all; echo "$restarts" >>restarts.all
  printf '  run %d: CPU %s %% of a core; ticks %d, interval mean %s ms (%s ms a period), |deviation from 33 ms| p50 %s ms p99 %s ms, skipped %d, restarts off the grid %d; first frame %s ms; peak RSS %s MB\n' \
    "$run" "$(tail -n1 cpu.all)" "$ticks" "$mean" "$per" "$p50" "$p99" "$skipped" "$restarts" "$(tail -n1 first.all)" "$((rss / 1024))"
done

echo "live medians of ${runs} runs:"
printf '  whole process CPU          %6s %% of one core\n' "$(median <cpu.all)"
awk '{print $1}' threads.all | sort -u | while read -r name; do
  printf '    thread %-18s %6s %%\n' "$name" "$(awk -v n="$name" '$1 == n {print $2}' threads.all | median)"
done
printf '  tick interval mean         %6s ms\n' "$(median <mean.all)"
printf '  time per 33 ms period      %6s ms (skipped periods counted)\n' "$(median <per.all)"
printf '  |interval - 33 ms| p50     %6s ms\n' "$(median <p50.all)"
printf '  |interval - 33 ms| p99     %6s ms\n' "$(median <p99.all)"
printf '  periods skipped            %6s\n' "$(median <skipped.all)"
printf '  restarts off the 33 ms grid %5s\n' "$(median <restarts.all)"
printf '  start to first frame shown %6s ms\n' "$(median <first.all)"
printf '  peak resident memory       %6s MB\n' "$(median <rss.all)"
