# Sourced by the scripts that drive the real window: a private X server and the
# game's window on it.

# poll_until SECONDS COMMAND...: runs COMMAND every 0.1 s (POLL_EVERY seconds
# when set) until it succeeds; fails (status 1) when SECONDS pass first. Window tests wait for a state with
# this instead of sleeping a fixed time.
poll_until() {
  local limit=$1 start=$SECONDS
  shift
  until "$@"; do
    [ $((SECONDS - start)) -lt "$limit" ] || return 1
    sleep "${POLL_EVERY:-0.1}"
  done
}

# Starts Xvfb on a display it picks itself (no race with other servers); sets
# DISPLAY and xvfb (the server's pid). -noreset: by default the server resets
# when its last client leaves, and a client connecting during that reset is
# refused, so the game would miss the display our own readiness probe just used.
start_xvfb() {
  local fdfile
  fdfile=$(mktemp)
  Xvfb -displayfd 3 -noreset -screen 0 1280x1024x24 -nolisten tcp 3>"$fdfile" >/dev/null 2>&1 &
  xvfb=$!
  for _ in $(seq 100); do [ -s "$fdfile" ] && break; sleep 0.1; done
  [ -s "$fdfile" ] || { echo "FAIL: Xvfb did not start" >&2; exit 1; }
  export DISPLAY=:$(head -n1 "$fdfile")
  rm -f "$fdfile"
  for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
}

# Prints the id of the window titled "Corvane", waiting up to 10 s; empty if none.
wait_game_window() {
  local win=""
  for _ in $(seq 100); do
    win=$(xdotool search --name '^Corvane$' 2>/dev/null | head -n1 || true)
    [ -n "$win" ] && break
    sleep 0.1
  done
  echo "$win"
}

# The common start of a window test: a fresh work folder to run in, fail(), and
# a private X server. The game's pid goes in `pid`; on exit the game is stopped
# before its display.
begin_window_test() {
  rm -rf "$1" && mkdir -p "$1" && cd "$1"
  fail() { echo "FAIL: $*" >&2; exit 1; }
  start_xvfb
  trap '[ -n "${pid:-}" ] && kill -9 "$pid" 2>/dev/null; kill "$xvfb" 2>/dev/null || true' EXIT
}
