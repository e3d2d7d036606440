#!/bin/bash
# corvane-sim.exe under Wine against the Linux build, byte for byte: the traces
# of every committed script (with LF and with CRLF line ends), the frames at
# the golden-frame moments, labels and all (to a file and to standard output),
# and the exit statuses of bad input and of output that cannot be written.
#   sim_test.sh LINUX_SIM WINDOWS_SIM SOURCE_DIR WORK_DIR
set -uo pipefail
linux=$1 windows=$2 src=$3 work=$4
. "$(dirname "$0")/wine_lib.sh"
[ -f "$windows" ] || { echo "SKIP: $windows is not built (make windows)"; exit 77; }
rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }
wine_begin
trap wine_end EXIT

gaps=225,120,330,80,380
# Scripts: the committed ones, and rounds the autopilot plays on random gaps
# (the random generator and its seeding must match too).
scripts=("$src"/tests/scripts/*.sim "$src"/tests/frames/*.script)
printf 'auto 1500\nkey 65\nclose\n' >autopilot.sim
crlf() { sed 's/$/\r/' "$1"; }

same_bytes() { # name linux-file windows-file
  if ! cmp -s "$2" "$3"; then
    fail "$1: Windows output differs from Linux ($(cmp "$2" "$3" 2>&1 | head -n1))"
    diff <(head -c 2000 "$2") <(head -c 2000 "$3") | head -n 6 >&2
  fi
}

for s in "${scripts[@]}"; do
  name=$(basename "$s")
  "$linux" --trace --gaps "$gaps" "$s" >"$name.linux" || fail "$name: Linux run failed"
  wine "$windows" --trace --gaps "$gaps" "$s" >"$name.windows" || fail "$name: Windows run failed"
  same_bytes "$name" "$name.linux" "$name.windows"
  crlf "$s" | wine "$windows" --trace --gaps "$gaps" - >"$name.crlf.windows" || fail "$name: Windows run of the CRLF script failed"
  same_bytes "$name with CRLF line ends" "$name.linux" "$name.crlf.windows"
  [ "$(tr -cd '\r' <"$name.windows" | wc -c)" = 0 ] || fail "$name: the Windows trace has CR bytes"
done
for seed in 1 42; do
  "$linux" --trace --seed $seed autopilot.sim >auto$seed.linux || fail "autopilot seed $seed: Linux run failed"
  wine "$windows" --trace --seed $seed autopilot.sim >auto$seed.windows || fail "autopilot seed $seed: Windows run failed"
  same_bytes "autopilot, seed $seed" auto$seed.linux auto$seed.windows
  grep -q '"MessageRevealed":true' auto$seed.windows || fail "autopilot, seed $seed: the message was not revealed"
done

# The golden-frame moments: the start screen, the record over it, mid-round,
# the crash, the message.
moments=("" "key 65" "@mid_round" "@crash" "@message")
for i in "${!moments[@]}"; do
  m=${moments[$i]}
  if [[ $m == @* ]]; then cp "$src/tests/frames/${m#@}.script" moment$i.sim; else printf '%s\n' "$m" >moment$i.sim; fi
  "$linux" --gaps "$gaps" --dump-frame frame$i.linux.bmp moment$i.sim || fail "frame $i: Linux run failed"
  wine "$windows" --gaps "$gaps" --dump-frame frame$i.windows.bmp moment$i.sim || fail "frame $i: Windows run failed"
  same_bytes "frame ${m:-start screen}" frame$i.linux.bmp frame$i.windows.bmp
done
# Standard output is binary: a CR before each LF byte would spoil the picture.
wine "$windows" --gaps "$gaps" --dump-frame - moment4.sim >frame4.stdout.bmp || fail "frame to standard output: Windows run failed"
same_bytes "frame to standard output" frame4.linux.bmp frame4.stdout.bmp

# Exit statuses and one line on standard error, as on Linux.
status_case() { # expected-status description args... (script on stdin)
  local want=$1 what=$2; shift 2
  local got lines
  wine "$windows" "$@" >/dev/null 2>err.txt
  got=$?
  lines=$(wc -l <err.txt)
  [ "$got" = "$want" ] || fail "$what: exit status $got, expected $want ($(cat err.txt))"
  if [ "$want" != 0 ]; then
    [ "$lines" = 1 ] && grep -q '^corvane-sim: ' err.txt || fail "$what: expected one 'corvane-sim:' line, got: $(cat err.txt)"
  fi
}
echo 'tick 3' | status_case 0 "a good script"
printf 'tick 3\r\nbogus\r\n' | status_case 2 "an unknown command in a CRLF script"
status_case 2 "a missing script" missing.sim </dev/null
status_case 2 "an unknown option" --bogus </dev/null
mkdir -p a-folder
status_case 1 "a frame file that cannot be written" --dump-frame a-folder </dev/null
grep -q "line 2: unknown command 'bogus'" <(printf 'tick 3\r\nbogus\r\n' | wine "$windows" 2>&1) ||
  fail "the CRLF script's error does not name line 2 and 'bogus' alone"

[ $failed = 0 ] && echo "corvane-sim.exe: traces identical to Linux on ${#scripts[@]} scripts (LF and CRLF) and 2 autopilot runs, and the ${#moments[@]} frames"
exit $failed
