#!/usr/bin/env bash
# Figures of the Windows build, next to the Linux build in the same run:
# corvane-sim's ticks per second (the autopilot playing, no trace) natively and
# under Wine, the time from starting corvane.exe under Wine to its first frame
# on the screen, and the sizes of the zip and the installer.
#   bench/windows.sh LINUX_SIM WINDOWS_BUILD [WINE_PREFIX]
set -uo pipefail
linux_sim=$(realpath "$1") wbuild=$(realpath "$2")
# The programs as the zip carries them, beside their DLLs.
stage=$(ls -d "$wbuild"/windows/stage/corvane-*/ | head -n 1)
export WINE_PREFIX_DIR=${3:-$PWD/build/tests/wine-prefix}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../tests/windows/wine_lib.sh"
"$here/../tests/windows/prefix_setup.sh" "$WINE_PREFIX_DIR" >/dev/null || exit 1
work=$(mktemp -d)
trap 'wine_end; rm -rf "$work"' EXIT
cd "$work"
wine_begin
ticks=${WINDOWS_BENCH_TICKS:-2000000}
printf 'auto %s\n' "$ticks" >auto.sim
rate() { # command... -> ticks per second (best of 3)
  local best=0 t0 t1 r
  for _ in 1 2 3; do
    t0=$(date +%s%N)
    "$@" --seed 7 auto.sim >/dev/null || return 1
    t1=$(date +%s%N)
    r=$(( ticks * 1000000000 / (t1 - t0) ))
    [ $r -gt $best ] && best=$r
  done
  echo $best
}
linux=$(rate "$linux_sim") || { echo "FAIL: $linux_sim did not run" >&2; exit 1; }
windows=$(rate wine "$stage/corvane-sim.exe") || { echo "FAIL: corvane-sim.exe did not run under Wine" >&2; exit 1; }
echo "corvane-sim, $ticks autopilot ticks, best of 3: Linux $linux ticks/s, Windows under Wine $windows ticks/s" \
     "($(awk -v w="$windows" -v l="$linux" 'BEGIN { printf "%.2f", w / l }') of Linux)"

. "$here/../tests/xvfb_lib.sh"
start_xvfb
"$linux_sim" --dump-frame start.bmp </dev/null
for run in 1 2 3; do
  t0=$(date +%s%N)
  SDL_AUDIODRIVER=dummy wine "$stage/corvane.exe" >game.out 2>&1 &
  pid=$!
  # The window's id, then its client area showing the start frame (at most two minutes).
  shown() { win=$(game_window_id) && [ -n "$win" ] && client_shot shot.png && [ "$(pixels_differ shot.png start.bmp)" = 0 ]; }
  t1=""
  until shown && t1=$(date +%s%N); do
    kill -0 $pid 2>/dev/null || { echo "corvane.exe ended: $(cat game.out)"; break; }
    [ $(( $(date +%s%N) - t0 )) -lt 120000000000 ] || { echo "corvane.exe showed no start frame in two minutes"; break; }
    sleep 0.05
  done
  [ -n "$t1" ] && echo "corvane.exe under Wine, run $run: first frame on the screen $(( (t1 - t0) / 1000000 )) ms after starting wine"
  close_wine_game
  wait $pid
done
kill "$xvfb" 2>/dev/null
for f in "$wbuild"/corvane-*-windows-x64.zip "$wbuild"/corvane-*-setup.exe; do
  [ -f "$f" ] && echo "$(basename "$f"): $(stat -c %s "$f") bytes"
done
