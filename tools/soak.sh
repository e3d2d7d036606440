#!/bin/sh
# Soak: TICKS (default 10 million) periods of autopilot in corvane-sim.
#   usage: tools/soak.sh CORVANE_SIM [TICKS]
# First run, no trace: ticks per second, peak resident memory, and resident
# memory sampled every few seconds. Second run, traced, keeping only the last
# line: the trail's size at the end, and the traced run's own speed and memory.
# The trail is the only thing that should grow: a few bytes every third tick of
# a round, as the last lines below show.
set -eu
sim=$1
ticks=${2:-10000000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'key 32\nauto %s\n' "$ticks" >"$work/script"

kb() { awk -v k="$1" '/^'"$1"':/ { print $2 }' "$2" 2>/dev/null || true; }

# Runs corvane-sim with ARGS on the script, output to $work/out, under GNU time;
# prints resident memory every 5 seconds while it runs.
run() {
  rm -f "$work/fifo"
  mkfifo "$work/fifo"
  tail -c 4096 <"$work/fifo" >"$work/out" &
  reader=$!
  /usr/bin/time -f '%e %M' -o "$work/time" \
    sh -c 'echo $$ >"$0/pid"; exec "$@" <"$0/script" >"$0/fifo"' "$work" "$sim" "$@" &
  runner=$!
  while [ ! -s "$work/pid" ]; do sleep 0.1; done
  pid=$(cat "$work/pid")
  rm -f "$work/pid"
  start=$(date +%s)
  while kill -0 "$pid" 2>/dev/null; do
    sleep 5
    rss=$(kb VmRSS "/proc/$pid/status")
    [ -n "$rss" ] && echo "  after $(( $(date +%s) - start )) s: resident $rss KB"
  done
  wait "$runner"
  wait "$reader"
}

echo "corvane-sim soak: $ticks autopilot ticks, seed 1"
echo "run 1, no trace:"
run --seed 1
read -r secs peak <"$work/time"
echo "  $ticks ticks in $secs s: $(awk -v t="$ticks" -v s="$secs" 'BEGIN { printf "%.0f", t / s }') ticks/s; peak resident memory $peak KB"

echo "run 2, traced, last line kept:"
run --seed 1 --trace
read -r secs peak <"$work/time"
last=$(tail -n 1 "$work/out")
field() { echo "$last" | grep -o "\"$1\":[0-9]*" | cut -d: -f2; }
echo "  $ticks ticks in $secs s: $(awk -v t="$ticks" -v s="$secs" 'BEGIN { printf "%.0f", t / s }') ticks/s; peak resident memory $peak KB"
echo "  at the end: round tick $(field TickNo), score $(field Score), trail $(field TickTrailLength) bytes"
