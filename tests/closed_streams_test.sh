#!/usr/bin/env bash
# Started with standard input, output or error closed, the `corvane` command,
# the game itself and corvane-sim put /dev/null on that number first thing, so
# no file they open takes it: the game's note on the dummy audio driver never
# lands in a recording (which corvane-sim would then refuse), nor in the X
# connection (where the game used to wait for ever, deaf to SIGTERM).
set -euo pipefail
launcher=$1
game=$2
sim=$3
work=$4
. "$(dirname "$0")/xvfb_lib.sh"
begin_window_test "$work"
export SDL_AUDIODRIVER=dummy

# run_closed FD COMMAND...: COMMAND in the background with descriptor FD
# closed, the rest of its output in game.out; its pid in $pid.
run_closed() {
  local fd=$1
  shift
  case $fd in
    0) "$@" <&- >game.out 2>&1 & ;;
    1) "$@" >&- 2>game.out & ;;
    2) "$@" 2>&- >game.out & ;;
  esac
  pid=$!
}

# Ends the game with SIGTERM; fails unless it is gone within 10 s with status 0.
term_within() {
  kill -TERM "$pid"
  if ! poll_until 10 eval '! kill -0 "$pid" 2>/dev/null || [ "$(ps -o stat= -p "$pid")" = Z ]'; then
    fail "$1: SIGTERM did not end the game within 10 s"
  fi
  local status=0
  wait "$pid" || status=$?
  pid=""
  [ "$status" = 0 ] || fail "$1: exit status $status: $(cat game.out)"
  [ ! -e Intro.mp3 ] || fail "$1: Intro.mp3 was left behind"
}

# case: program, closed descriptor, whether a recording is made.
for row in "launcher 0 record" "launcher 1 record" "launcher 2 record" "launcher 2 -" \
  "game 0 record" "game 2 record" "game 2 -"; do
  read -r which fd record <<<"$row"
  name="$which with $fd closed"
  [ "$record" = - ] && name+=" and no recording"
  program=$launcher
  [ "$which" = game ] && program=$game
  rm -f rec.sim
  args=(--autopilot)
  [ "$record" = - ] || args+=(--record rec.sim)
  run_closed "$fd" "$program" "${args[@]}"
  [ -n "$(wait_game_window)" ] || fail "$name: no window came up: $(cat game.out)"
  poll_until 10 test -e Intro.mp3 || fail "$name: the music did not start: $(cat game.out)"
  if [ "$record" != - ]; then
    poll_until 10 grep -q '^tick' rec.sim || fail "$name: no ticks were recorded: $(cat rec.sim)"
  fi
  term_within "$name"
  if [ "$record" != - ]; then
    out=$("$sim" --summary rec.sim 2>&1) || fail "$name: corvane-sim refuses the recording: $out"
    ! grep -q '^corvane' rec.sim || fail "$name: a message landed in the recording: $(grep '^corvane' rec.sim)"
  fi
  echo "$name: passed"
done

# corvane-sim: the frame is never the file a closed output's writes go to,
# and a closed stream it is asked to use still fails as closed.
printf 'key 32\ntick 5\n' >script.sim
"$sim" --dump-frame whole.bmp script.sim
# case: closed descriptor, arguments, status, what it says ("-": nothing).
while IFS='|' read -r fd args status says; do
  read -ra argv <<<"$args"
  rm -f frame.bmp
  got=0
  case $fd in
    0) out=$("$sim" "${argv[@]}" <&- 2>&1) || got=$? ;;
    1) out=$("$sim" "${argv[@]}" 2>&1 >&-) || got=$? ;;
    2) out=$("$sim" "${argv[@]}" 2>&-) || got=$? ;;
  esac
  [ "$got" = "$status" ] || fail "corvane-sim $args with $fd closed: status $got, not $status: $out"
  [ "$says" = - ] && [ -z "$out" ] || [ "$out" = "corvane-sim: $says" ] ||
    fail "corvane-sim $args with $fd closed says: $out"
  [ "$status" != 0 ] || cmp -s frame.bmp whole.bmp || fail "corvane-sim $args with $fd closed: the frame is not whole"
done <<'EOF'
1|--dump-frame frame.bmp script.sim|0|-
2|--dump-frame frame.bmp script.sim|0|-
0|--dump-frame frame.bmp script.sim|0|-
1|--summary script.sim|1|cannot write to standard output: Bad file descriptor
0|--summary|2|cannot read standard input: Bad file descriptor
EOF
echo "closed streams test passed"
