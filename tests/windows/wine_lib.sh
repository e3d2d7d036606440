# Sourced by the Windows tests: Wine with its own prefix, quiet, and without
# the Mono and Gecko installers, which would ask for a download; with
# xvfb_lib.sh's X server and window helpers.
. "$(dirname "${BASH_SOURCE[0]}")/../xvfb_lib.sh"
# WINE_PREFIX_DIR: the prefix shared by the Windows tests (made by prefix_setup.sh).
export WINEPREFIX=${WINE_PREFIX_DIR:?WINE_PREFIX_DIR names the Wine prefix}
export WINEARCH=win64
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

# Runs a Windows program with a fresh wineserver for this test, ended on exit.
wine_begin() {
  wineserver -k 2>/dev/null || true
  wineserver -p 60
}
wine_end() { wineserver -k 2>/dev/null || true; }

# begin_wine_game_test GAME WORK_DIR: for a test of the game's window under
# Wine (xvfb_lib.sh sourced first). Skipped (77) while GAME is not built; else
# a fresh WORK_DIR on a private X server and a wineserver of the test's own,
# and at exit the game is closed as its close button would.
begin_wine_game_test() {
  [ -f "$1" ] || { echo "SKIP: $1 is not built (make windows)"; exit 77; }
  begin_window_test "$2"
  on_exit() { close_wine_game; sleep 1; wine_end; }
  wine_begin
}

# Pids of the Windows processes in this prefix whose command line matches the
# extended regular expression (Wine keeps the Windows command line as the
# process's own, and the prefix in its environment).
wine_pids() {
  local p
  for p in $(pgrep -f -- "$1"); do
    tr '\0' '\n' <"/proc/$p/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX" && echo "$p"
  done
}

# The game's client area: with no window manager Wine draws no frame, and the
# client area is the X window titled Corvane, 600 x 600 (xvfb_lib.sh finds it).
# Sets win; waits up to a minute, since Wine starts slowly.
wait_wine_window() {
  win=""
  for _ in $(seq 600); do
    win=$(game_window_id)
    [ -n "$win" ] && return 0
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}
client_shot() { import -silent -window "$win" "$1" 2>/dev/null; }

# start_wine_game [NAME=VALUE...] GAME.EXE ARGS...: starts the game under Wine
# in the background with those variables set, its output in game.out; sets
# pid (the wine process, whose exit status is the game's).
start_wine_game() {
  local vars=()
  while [[ $1 == *=* ]]; do vars+=("$1"); shift; done
  env "${vars[@]}" wine "$@" >game.out 2>&1 &
  pid=$!
}
ended() { ! kill -0 "$pid" 2>/dev/null; }
# Asks the game to close as its close button does: WM_CLOSE to its windows.
close_wine_game() { wine taskkill /im corvane.exe >/dev/null 2>&1; }
# The end every game test shares: closed as by its close button, the game
# ends within 20 s with status 0 (else the test fails with what it said).
close_wine_game_cleanly() {
  close_wine_game
  poll_until 20 ended || fail "the game did not close on WM_CLOSE"
  wait "$pid"
  local status=$?
  pid=""
  [ "$status" = 0 ] || fail "the game exited with status $status: $(cat game.out)"
}
