#!/usr/bin/env bash
# The game's command line, before any window: GNU conventions ("--opt=value" is
# refused for a flag, "--" ends the options), messages that start with
# "corvane:", status 2 for anything it cannot use, and 1 for help that cannot be
# written.
set -euo pipefail
game=$1
here=$(cd "$(dirname "$0")" && pwd)
fail() { echo "FAIL: $*" >&2; exit 1; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"  # a command line wrongly taken could leave a recording

# ARGS|MESSAGE: each is refused with status 2 and MESSAGE, before any display is
# looked for.
while IFS='|' read -r args says; do
  status=0
  # shellcheck disable=SC2086  # ARGS are words
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY "$game" $args 2>&1 >/dev/null) || status=$?
  [ "$status" = 2 ] || fail "corvane $args: status $status, not 2: $out"
  [ "$out" = "corvane: $says" ] || fail "corvane $args: says \"$out\", not \"corvane: $says\""
done <<'CASES'
--frobnicate|unknown option '--frobnicate' (see --help)
--autopilot=yes|option '--autopilot' takes no value (see --help)
--runtime-dir=/tmp|option '--runtime-dir' takes no value (see --help)
--help=1|option '--help' takes no value (see --help)
-- --autopilot|unexpected argument '--autopilot': the game takes options only (see --help)
level2|unexpected argument 'level2': the game takes options only (see --help)
--record a.sim --record b.sim|option '--record' is given twice (see --help)
--mute --scale 2 --mute|option '--mute' is given twice (see --help)
--=x|'--=x' names no option (see --help)
--record|--record needs a file name (see --help)
CASES
[ ! -e a.sim ] && [ ! -e b.sim ] || fail "a refused command line left a recording behind"

# Raw bytes from the command line reach the terminal only as escapes: an
# option's name can hold a terminal's control sequence.
status=0
out=$(env -u DISPLAY -u WAYLAND_DISPLAY "$game" "$(printf -- '--x\033[2J\x9b')" 2>&1 >/dev/null) || status=$?
[ "$status" = 2 ] && [ "$out" = "corvane: unknown option '--x\x1b[2J\x9b' (see --help)" ] ||
  fail "an option with control bytes: status $status, says \"$(printf '%q' "$out")\""

# --help and --version to output that cannot be written (a full disk): status
# 1 and the reason, never a quiet 0.
for args in --help -h --version; do
  status=0
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY "$game" $args 2>&1 >/dev/full) || status=$?
  [ "$status" = 1 ] || fail "corvane $args >/dev/full: status $status, not 1: $out"
  [ "$out" = "corvane: cannot write to standard output: No space left on device" ] ||
    fail "corvane $args >/dev/full: says \"$out\""
done

# --runtime-dir: a folder there open to all (0777) is neither used nor changed,
# and the game says so (the window then fails for want of a display).
mkdir -p runtime/corvane
chmod 0777 runtime/corvane
out=$(env -u DISPLAY -u WAYLAND_DISPLAY SDL_AUDIODRIVER=dummy XDG_RUNTIME_DIR="$scratch/runtime" "$game" --runtime-dir \
  2>&1) || true
[ "$(stat -c %a runtime/corvane)" = 777 ] || fail "--runtime-dir changed a folder open to all to $(stat -c %a runtime/corvane)"
[[ "$out" == *"corvane: $scratch/runtime/corvane can be written by other users (mode 0777), so the game does not use it; the music file goes into the working folder"* ]] ||
  fail "--runtime-dir with a folder open to all says: $out"

# "--" alone ends the options and leaves nothing: the game goes on to look for
# a display, and finds none.
status=0
out=$(env -u DISPLAY -u WAYLAND_DISPLAY SDL_AUDIODRIVER=dummy "$game" --autopilot -- 2>&1) || status=$?
[ "$status" = 1 ] && [[ "$out" == *"corvane: cannot open a window"* ]] ||
  fail "corvane --autopilot --: status $status: $out"

# --help and --version print to standard output and succeed.
help=$("$game" --help)
grep -q '^usage: corvane ' <<<"$help" || fail "--help prints no usage"
grep -q '^Exit status: ' <<<"$help" || fail "--help names no exit statuses"
[ "$("$game" -h)" = "$help" ] || fail "-h does not print what --help does"
[ "$("$game" --version)" = "corvane $(sed -n 's/^project(Corvane VERSION \([0-9.]*\).*/\1/p' "$here/../CMakeLists.txt")" ] ||
  fail "--version says $("$game" --version)"
echo "game options test passed"
