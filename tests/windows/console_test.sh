#!/bin/bash
# corvane.exe, a window program, started from a Windows console under Wine:
# started as cmd.exe starts one from its prompt (same console, no standard
# handles), --help, --version and the errors of bad options reach the console
# and the exit status is the game's; with cmd's redirections they reach the
# file; Ctrl+C in that console closes the game with status 0 and no
# Intro.mp3 left. The console is Wine's own (conhost on a terminal, here a
# pseudo-terminal from script(1)). Wine 8 cannot send Ctrl+Break, which the
# game handles as Ctrl+C, nor close a console under a running program.
#   console_test.sh GAME_EXE WORK_DIR
set -uo pipefail
game=$1 work=$2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/wine_lib.sh"
begin_wine_game_test "$game" "$work"
failed=0
check() { echo "FAIL: $*" >&2; failed=1; }

# The parent: a console program that starts the game as cmd's prompt does.
x86_64-w64-mingw32-gcc-posix -O2 -o console_parent.exe "$here/console_parent.c" ||
  fail "cannot build the console parent"
game_dos=$(winepath -w "$game")
# in_console EVENT ARGS...: the game under the parent in a console on a
# terminal; what the console showed (without the terminal's control
# sequences) in console.txt; the game's exit status as the status.
in_console() {
  local event=$1; shift
  script -qec "wine console_parent.exe $event '$game_dos $*'" /dev/null </dev/null >console.raw
  local status=$?
  # The console moves its cursor over blanks rather than write them.
  sed 's/\x1b\[[0-9]*C/ /g; s/\x1b\[[0-9;?]*[A-Za-z]//g; s/\r//g' console.raw >console.txt
  return $status
}

# Expected status | arguments | what the console must show.
while IFS='|' read -r want args shows; do
  in_console none $args
  got=$?
  [ "$got" = "$want" ] || check "$args from a console: exit status $got, expected $want; the console showed: $(cat console.txt)"
  grep -qF -- "$shows" console.txt || check "$args from a console: '$shows' did not reach it; it showed: $(cat console.txt)"
done <<'EOF'
0|--version|corvane 1.
0|--help|usage: corvane [--autopilot]
2|--bogus|corvane: unknown option '--bogus' (see --help)
2|--scale=9|corvane: --scale takes a whole number from 1 to 8
EOF

# cmd's own redirections hand the game a file: that handle is kept.
rm -f out.txt err.txt
wine cmd /c "$game_dos --help > out.txt"
got=$?
[ "$got" = 0 ] || check "--help > out.txt: exit status $got"
grep -q '^usage: corvane' out.txt 2>/dev/null || check "--help > out.txt: the file holds no usage line: $(cat out.txt 2>&1)"
wine cmd /c "$game_dos --bogus 2> err.txt"
got=$?
[ "$got" = 2 ] || check "--bogus 2> err.txt: exit status $got"
grep -q "unknown option '--bogus'" err.txt 2>/dev/null || check "--bogus 2> err.txt: the file holds no error: $(cat err.txt 2>&1)"

# Ctrl+C in the console, once the game plays its music: the window closes as
# with its close button.
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=audio.raw
in_console ctrl-c
got=$?
[ "$got" = 0 ] || check "Ctrl+C: exit status $got, expected 0; the console showed: $(cat console.txt)"
[ ! -e Intro.mp3 ] || check "Ctrl+C: Intro.mp3 is still there"

[ $failed = 0 ] && echo "corvane.exe from a console: messages, statuses, redirections and Ctrl+C as expected"
exit $failed
