#!/usr/bin/env bash
# corvane-sim as a whole process: `auto 3000000` of seed 1, untraced, from the
# process's start to its exit, SIM_RUNS (5) times. CPU time (user + system),
# which a machine busy with other work changes far less than wall time; the
# figure is ticks a second of that CPU time, median and spread, beside its goal.
#   usage: bench/sim_run.sh SIM
set -euo pipefail
sim=$1
runs=${SIM_RUNS:-5}
periods=3000000
TIMEFORMAT='%U %S'
rates=()
for _ in $(seq "$runs"); do
  cpu=$({ time "$sim" --seed 1 --summary <<<"auto $periods" >/dev/null; } 2>&1 | awk '{print $1 + $2}')
  rates+=("$(awk -v c="$cpu" -v n="$periods" 'BEGIN {if (c > 0) printf "%.2f", n / c / 1e6; else print 0}')")
done
printf '%s\n' "${rates[@]}" | sort -g | awk -v n="$periods" -v runs="$runs" '{v[NR] = $1} END {
  m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
  printf "\ncorvane-sim, auto %d of seed 1, whole process, %d runs (CPU time):\n", n, runs
  printf "  %.2f M ticks/s median (spread %.2f-%.2f); goal >= 6 M ticks/s\n", m, v[1], v[NR]}'
