#!/usr/bin/env bash
# What a received replay costs before and while it plays: for a 100 MB
# recording-like file and for the 23-byte `seed 1` + `auto 1000000000`, the
# time from starting `corvane --replay` to its window on the screen, and the
# game's peak resident memory then and after PLAY_SECONDS (5) of playing.
# The same for a one-line replay gives the floor. Then the replays that would
# hold the player: 400 MB of blank lines between two ticks (CPU while they are
# read, SIGTERM to the end) and 100,000 idle keys (the time to the replay's end).
#
#   usage: bench/replay_costs.sh GAME
set -euo pipefail
game=$(realpath "$1")
seconds=${PLAY_SECONDS:-5}
if ! command -v Xvfb >/dev/null; then
  echo "replay figures skipped: Xvfb is not installed (apt-get install xvfb)"
  exit 0
fi
. "$(dirname "$0")/../tests/xvfb_lib.sh"
. "$(dirname "$0")/../tests/replay_lib.sh"  # has_window: titled "Corvane – replay" too
work=$(mktemp -d)
trap '[ -n "${pid:-}" ] && kill -9 "$pid" 2>/dev/null; [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null; rm -rf "$work"' EXIT
cd "$work"
start_xvfb
export SDL_AUDIODRIVER=dummy

printf 'seed 1\nkey 32\n' >one_line.sim
printf 'seed 1\nauto 1000000000\n' >auto_1e9.sim
# A long session as --record writes it: keys between runs of ticks.
awk 'BEGIN { print "seed 1"; line = "key 32\ntick 17\nkey 80\ntick 3\n"; for (n = 0; n < 100 * 1024 * 1024; n += length(line) + 1) print line }' \
  >recording_100MB.sim

hwm() { awk '/^VmHWM:/ { print $2 }' "/proc/$1/status"; }
printf '%-22s %12s %16s %18s\n' replay bytes "to window (ms)" "peak RSS (MB) then/+${seconds}s"
for file in one_line.sim auto_1e9.sim recording_100MB.sim; do
  start=$(date +%s%N)
  "$game" --replay "$file" >game.out 2>&1 &
  pid=$!
  until has_window || ! kill -0 "$pid" 2>/dev/null; do sleep 0.01; done
  shown=$(date +%s%N)
  kill -0 "$pid" 2>/dev/null || { echo "$file: the game ended: $(cat game.out)"; pid=""; continue; }
  first=$(hwm "$pid")
  sleep "$seconds"
  later=$(hwm "$pid")
  kill -TERM "$pid"
  wait "$pid" || true
  pid=""
  printf '%-22s %12d %16d %11.1f / %.1f\n' "$file" "$(stat -c %s "$file")" $(((shown - start) / 1000000)) \
    "$(echo "$first / 1024" | bc -l)" "$(echo "$later / 1024" | bc -l)"
done

# Replays that would hold the player: 400 MB of blank lines between two ticks
# (the loop's CPU while it reads its share a period, and how long SIGTERM then
# takes), and 100,000 idle keys (the time from the window to the replay's end).
{ printf 'seed 1\nkey 32\n'; head -c 400000000 /dev/zero | tr '\0' '\n'; printf 'tick 30\nclose\n'; } >blank_400MB.sim
rm -f recording_100MB.sim
"$game" --replay blank_400MB.sim >game.out 2>&1 &
pid=$!
until has_window || ! kill -0 "$pid" 2>/dev/null; do sleep 0.01; done
sleep 2  # past the second before the first key, into the blank lines
cpu() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
before=$(cpu "$pid")
sleep "$seconds"
busy=$(($(cpu "$pid") - before))
sent=$(date +%s%N)
kill -TERM "$pid"
while kill -0 "$pid" 2>/dev/null && [ "$(awk '{ print $3 }' "/proc/$pid/stat" 2>/dev/null)" != Z ]; do sleep 0.002; done
ended=$(date +%s%N)
wait "$pid" || true
pid=""
printf 'blank lines, 400 MB between two ticks: %.1f %% of a core while reading them; SIGTERM to the end %d ms\n' \
  "$(echo "$busy / $(getconf CLK_TCK) / $seconds * 100" | bc -l)" $(((ended - sent) / 1000000))
rm -f blank_400MB.sim
{ printf 'seed 7\n'; awk 'BEGIN { for (i = 0; i < 100000; i++) print "key 65" }'; printf 'key 32\ntick 40\nclose\n'; } >idle.sim
"$game" --replay idle.sim >game.out 2>&1 &
pid=$!
until has_window || ! kill -0 "$pid" 2>/dev/null; do sleep 0.01; done
shown=$(date +%s%N)
until [ "$(xdotool search --name '^Corvane$' 2>/dev/null | head -n1)" ] || ! kill -0 "$pid" 2>/dev/null; do sleep 0.01; done
over=$(date +%s%N)
kill -TERM "$pid"
wait "$pid" || true
pid=""
printf '100,000 idle keys, then a round of 40 ticks: the replay ends %d ms after its window shows\n' $(((over - shown) / 1000000))
