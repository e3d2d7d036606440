#!/bin/bash
# corvane.exe under Wine started with standard input, output or error closed:
# the C runtime keeps descriptors 0 to 2 for the standard streams whether or
# not they have handles, so the recording never takes one of those numbers and
# no message lands in it; corvane-sim (Linux's) replays it. The game needs no
# /dev/null of its own there.
#   closed_streams_test.sh SIM GAME_EXE WORK_DIR
set -uo pipefail
sim=$1 game=$2 work=$3
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../xvfb_lib.sh"
. "$here/wine_lib.sh"
begin_wine_game_test "$game" "$work"
for fd in 0 1 2; do
  rm -f rec.sim
  case $fd in
    0) SDL_AUDIODRIVER=dummy wine "$game" --autopilot --record rec.sim <&- >game.out 2>&1 & ;;
    1) SDL_AUDIODRIVER=dummy wine "$game" --autopilot --record rec.sim >&- 2>game.out & ;;
    2) SDL_AUDIODRIVER=dummy wine "$game" --autopilot --record rec.sim 2>&- >game.out & ;;
  esac
  pid=$!
  wait_wine_window || fail "$fd closed: no game window: $(cat game.out)"
  POLL_EVERY=0.5 poll_until 30 grep -q '^tick' rec.sim || fail "$fd closed: no ticks were recorded: $(cat rec.sim)"
  close_wine_game_cleanly
  out=$("$sim" --summary rec.sim 2>&1) || fail "$fd closed: corvane-sim refuses the recording: $out"
  ! grep -q '^corvane' rec.sim || fail "$fd closed: a message landed in the recording: $(grep '^corvane' rec.sim)"
  echo "$fd closed: passed ($out)"
done
echo "Windows closed streams test passed"
