#!/usr/bin/env bash
# A close signal ignored when the game starts stays ignored: under nohup
# (SIGHUP) and as a script's background job (SIGINT), through the `corvane`
# command. The signals it was not told to ignore still close it, status 0.
set -euo pipefail
game=$1
work=$2
. "$(dirname "$0")/xvfb_lib.sh"
begin_window_test "$work"
export SDL_AUDIODRIVER=dummy

# ignored SIGNAL HOW...: the game started by HOW ignores SIGNAL, and closes on SIGTERM.
for c in "HUP nohup" "INT background"; do
  read -r sig how <<<"$c"
  mkdir -p "$how" && cd "$how"
  if [ "$how" = nohup ]; then
    start_game env --default-signal=INT nohup "$game"
  else
    start_game "$game"  # a background job of this script: SIGINT ignored
  fi
  kill "-$sig" "$pid"
  sleep 2
  gone "$pid" && fail "$how: SIG$sig, which was ignored at start, closed the game: $(cat game.out)"
  [ -n "$(game_window_id)" ] || fail "$how: the window went after SIG$sig"
  close_game "$how"
  cd ..
  echo "$how: SIG$sig stayed ignored"
done
echo "ignored signals test passed"
