# Sourced by the recording tests: xvfb_lib.sh's window tests, with the game
# window whatever its caption, screenshots, and starting a recorded game.
. "$(dirname "${BASH_SOURCE[0]}")/xvfb_lib.sh"

# begin_recording_test WORK: begin_window_test's start, with the game silent.
begin_recording_test() {
  begin_window_test "$1"
  export SDL_AUDIODRIVER=dummy
}

shot() { import -silent -window "$win" "$1" 2>/dev/null; }
caption() { xprop -id "$win" _NET_WM_NAME 2>/dev/null | sed -n 's/^[^=]*= "\(.*\)"$/\1/p'; }
# The window stops changing once the round has crashed and no key comes.
settled() {
  shot a.png && sleep 0.4 && shot b.png && [ "$(pixels_differ a.png b.png)" = 0 ]
}
# The game window, whatever its caption says.
find_window() {
  xwininfo -root -children 2>/dev/null | awk '$2 ~ /^"Corvane/ && / 600x600\+/ { print $1; exit }'
}
has_window() { [ -n "$(find_window)" ]; }
replay_over() { [ "$(caption)" = Corvane ]; }
moving() { ! settled; }
start_game_window() {
  "$@" >game.out 2>&1 &
  pid=$!
  poll_until 10 has_window || fail "no game window; the game said: $(cat game.out)"
  win=$(find_window)
}

