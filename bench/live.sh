#!/usr/bin/env bash
# The game as it runs, beside the floor: the real window under Xvfb and
# corvane-floor, a bare SDL window presenting every 33 ms while SDL_mixer loops
# the same MP3 (bench/floor.c). Both are measured the same way, in alternating
# runs, and each game figure is printed with its ratio to the floor's.
#
#   usage: bench/live.sh GAME FLOOR MP3
#
# First, START_RUNS (15) starts of each: the time from starting the process to
# its first frame shown, wall and the process's CPU. Then LIVE_RUNS (3) runs of each for LIVE_SECONDS (20)
# seconds, the game playing itself (--autopilot): CPU of the whole process and
# of each thread, the X server's CPU over the same seconds (every frame the
# program presents is work the server does for it, so a program that presents
# more is charged for it), peak resident memory, and the game's tick interval,
# its deviation from the 33 ms period and the periods skipped.
#
# Both write the moment of their first frame to the file named by
# CORVANE_TICK_LOG, the game its timer's deadlines and expiries too. Sound goes
# to SDL's dummy driver, which still runs the audio thread and decodes the track
# at its real pace; nothing needs a sound card. LIVE_ARGS adds options to the
# game's command line (--scale 2). Xvfb picks a free display itself;
# XVFB_DISPLAYS=FIRST-LAST keeps it within those numbers.
set -euo pipefail
game=$(realpath "$1")
floor=$(realpath "$2")
track=$(realpath "$3")
starts=${START_RUNS:-15}
runs=${LIVE_RUNS:-3}
seconds=${LIVE_SECONDS:-20}
period_ns=33000000

. "$(dirname "$0")/live_lib.sh"
begin_live live "$track"

# CPU time of every thread of a process as "name/tid ns". schedstat counts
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

# Starts program $1 with its log at $2; returns once its first frame is shown,
# with the time from the start to that frame appended to $1.first.
launch() {
  local t0 cmd=("$game" --autopilot)
  # shellcheck disable=SC2206  # LIVE_ARGS is split into options on purpose
  [ -n "${LIVE_ARGS:-}" ] && cmd+=($LIVE_ARGS)
  [ "$1" = floor ] && cmd=("$floor" floor.mp3)
  rm -f "$2"
  t0=${EPOCHREALTIME/./}
  CORVANE_TICK_LOG=$2 SDL_AUDIODRIVER=dummy "${cmd[@]}" >"$1.out" 2>&1 &
  pid=$!
  poll_until 10 grep -qs '^shown' "$2" || { echo "live: $1 showed no frame; it said: $(cat "$1.out")"; exit 1; }
  awk -v t0="$t0" '/^shown/ {printf "%.1f\n", ($3 / 1000 - t0) / 1000}' "$2" >>"$1.first"
  awk '/^shown/ {printf "%.1f\n", $4 / 1e6}' "$2" >>"$1.firstcpu"
}
stop() {
  kill -TERM "$pid"
  wait "$pid" || true
  pid=""
}

echo
echo "live: the window under Xvfb beside the floor (load now: $(cut -d' ' -f1-3 /proc/loadavg))"
echo "start to first frame: ${starts} starts of each, alternating"
for run in $(seq "$starts"); do
  order="game floor"
  [ $((run % 2)) = 0 ] && order="floor game"
  for who in $order; do
    launch "$who" "$work/start.log"
    stop
  done
done

echo "playing: ${runs} runs of ${seconds} s each, alternating (the game with --autopilot)"
for run in $(seq "$runs"); do
  order="game floor"
  [ $((run % 2)) = 0 ] && order="floor game"
  for who in $order; do
    log=$work/$who.ticks.$run
    launch "$who" "$log"
    threads_of $pid >threads0; threads_of "$xvfb" >server0; w0=${EPOCHREALTIME/./}
    sleep "$seconds"
    threads_of $pid >threads1; threads_of "$xvfb" >server1; w1=${EPOCHREALTIME/./}
    rss=$(awk '/VmHWM/ {print $2}' /proc/$pid/status)
    stop
    wall_s=$(awk -v a="$w0" -v b="$w1" 'BEGIN {print (b - a) / 1e6}')
    # Threads by name, those with the same name added up; the process is their sum.
    join <(sort threads0) <(sort threads1) | awk -v s="$wall_s" '
      {sub("/.*", "", $1); d[$1] += $3 - $2} END {for (n in d) printf "%s %.2f\n", n, 100 * d[n] / 1e9 / s}' >threads.$run
    awk '{s += $2} END {printf "%.2f\n", s}' threads.$run >>"$who.cpu"
    join <(sort server0) <(sort server1) | awk -v s="$wall_s" '{d += $3 - $2} END {printf "%.2f\n", 100 * d / 1e9 / s}' \
      >>"$who.server"
    paste "$who.cpu" "$who.server" | tail -n1 | awk '{printf "%.2f\n", $1 + $2}' >>"$who.both"
    cat threads.$run >>"$who.threads"
    awk -v k="$rss" 'BEGIN {printf "%.1f\n", k / 1024}' >>"$who.rss"
    [ "$who" = game ] || { printf '  run %d, floor: CPU %s %% of a core, X server %s %%; peak RSS %s MB\n' \
                             "$run" "$(tail -n1 floor.cpu)" "$(tail -n1 floor.server)" "$(tail -n1 floor.rss)"; continue; }

    # The tick timer is the window's first timer. Within each enabled stretch: intervals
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
    printf '  run %d, game: CPU %s %% of a core, X server %s %%; ticks %d, interval mean %s ms (%s ms a period), |deviation from 33 ms| p50 %s ms p99 %s ms, skipped %d, restarts off the grid %d; peak RSS %s MB\n' \
      "$run" "$(tail -n1 game.cpu)" "$(tail -n1 game.server)" "$ticks" "$mean" "$per" "$p50" "$p99" "$skipped" "$restarts" "$(tail -n1 game.rss)"
  done
done

echo "live medians (load now: $(cut -d' ' -f1-3 /proc/loadavg)):"
for who in game floor; do
  echo "  $who threads, % of one core:"
  awk '{print $1}' "$who.threads" | sort -u | while read -r name; do
    printf '    %-24s %6s %%\n' "$name" "$(awk -v n="$name" '$1 == n {print $2}' "$who.threads" | median)"
  done
done
printf '  game tick interval mean         %6s ms\n' "$(median <mean.all)"
printf '  game time per 33 ms period      %6s ms (skipped periods counted)\n' "$(median <per.all)"
printf '  game |interval - 33 ms| p50     %6s ms\n' "$(median <p50.all)"
printf '  game |interval - 33 ms| p99     %6s ms\n' "$(median <p99.all)"
printf '  game periods skipped            %6s\n' "$(median <skipped.all)"
printf '  game restarts off the 33 ms grid %5s\n' "$(median <restarts.all)"
echo
# Each figure: the medians of game and floor, then the median of the ratios of
# runs made side by side (one game run, one floor run) with their spread, and
# the goal that ratio is held to.
printf '  %-34s %10s %10s   %-22s %s\n' figure game floor "ratio: median (spread)" goal
row() {
  local g f r
  g=$(median <"game.$2")
  f=$(median <"floor.$2")
  r=$(paste "game.$2" "floor.$2" | awk '$2 > 0 {printf "%.3f\n", $1 / $2}' | sort -g |
      awk '{v[NR] = $1} END {if (!NR) {print "-"; exit}
           m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
           printf "%.2f (%.2f-%.2f)", m, v[1], v[NR]}')
  printf '  %-34s %7s %-2s %7s %-2s   %-22s %s\n' "$1" "$g" "$3" "$f" "$3" "$r" "${4:--}"
}
row "start to first frame shown, wall" first ms "<= 1.15"
row "start to first frame shown, CPU" firstcpu ms "<= 1.15"
row "peak resident memory" rss MB "<= 1.50"
row "CPU while playing, % of a core" cpu %
row "the X server meanwhile" server %
row "CPU playing + X server" both %
