#!/usr/bin/env bash
# corvane-sim --dump-frame writes to whatever the name is, never replacing it
# with something else: a file whole or not at all, a link's target, a FIFO or a
# device directly (copies made with mknod: run as root, or those cases are
# skipped), a folder refused; links followed as far as the kernel follows
# them, and a full disk refused before a file rewritten in place changes. A close signal while the frame is being synced
# leaves no temporary file behind.
set -euo pipefail
sim=$1
work=$(realpath -m "$2")
rm -rf "$work"
mkdir -p "$work"
cd "$work"
printf 'key 32\ntick 5\n' >script.sim
"$sim" --dump-frame - script.sim >expected.bmp
[ "$(stat -c %s expected.bmp)" = $((54 + 600 * 600 * 3)) ] || { echo "FAIL: '-' did not give the frame on standard output"; exit 1; }

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
same_frame() { cmp -s "$work/expected.bmp" "$1"; }
long=$(printf 'f%.0s' $(seq 250)).bmp  # 254 bytes: the longest name a folder takes, less one

# case NAME SETUP STATUS CHECK: in a fresh folder, runs SETUP, dumps the frame
# to "target", expects STATUS and then CHECK to hold.
case_() {
  local name=$1 setup=$2 want=$3 check=$4 status=0
  rm -rf "$name" && mkdir "$name"
  (
    cd "$name"
    eval "$setup"
    "$sim" --dump-frame "${TARGET:-target}" ../script.sim 2>err.txt || status=$?
    [ "$status" = "$want" ] || { echo "status $status, not $want: $(cat err.txt)"; exit 1; }
    eval "$check" || { echo "check failed: $check; $(cat err.txt)"; ls -la; exit 1; }
    [ -z "$(ls -A | grep -v '^\(target\|other\|err.txt\|reader.bmp\|f\+\.bmp\|l[0-9]\+\)$')" ] || { echo "left behind: $(ls -A)"; exit 1; }
  ) || fail "$name"
}

case_ new_name        ':'                                    0 'same_frame target && [ -f target ]'
case_ replaces_file   'echo old >target; chmod 640 target'   0 'same_frame target && [ "$(stat -c %a target)" = 640 ]'
case_ longest_name    'TARGET=$long'                         0 'same_frame $long'
case_ symlink         'echo old >other; ln -s other target'  0 '[ -L target ] && same_frame other'
case_ dangling_link   'ln -s other target'                   0 '[ -L target ] && same_frame other'
case_ hard_link       'echo old >target; ln target other'    0 '[ target -ef other ] && same_frame other'
case_ folder          'mkdir target'                         1 '[ -d target ] && grep -q "Is a directory" err.txt'
case_ fifo            'mkfifo target; timeout 20 cat target >reader.bmp & reader=$!' 0 'wait $reader; [ -p target ] && same_frame reader.bmp'
# Links as many as the kernel follows (40: target, l1 .. l39), and one more.
chain() { echo old >other; ln -s other "l$1"; for i in $(seq $(($1 - 1)) -1 1); do ln -s "l$((i + 1))" "l$i"; done; ln -s l1 target; }
case_ forty_links     'chain 39'                             0 'same_frame other'
case_ forty_one_links 'chain 40'                             1 '[ "$(cat other)" = old ] && grep -q "Too many levels of symbolic links" err.txt'
if [ "$(id -u)" = 0 ]; then
  case_ dev_null      'mknod target c 1 3'                   0 '[ -c target ]'
  case_ dev_full      'mknod target c 1 7'                   1 '[ -c target ] && grep -q "No space left on device" err.txt'
  case_ block_device  'mknod target b 7 200'                 1 '[ -b target ] && grep -q "not a file, FIFO or character device" err.txt'
else
  echo "not root: the device cases are skipped"
fi

# A close signal while the finished frame is being synced: the program ends by
# the signal and its temporary file goes with it.
rm -rf signal && mkdir signal
strace -o /dev/null -e trace=fsync -e inject=fsync:delay_enter=2s "$sim" --dump-frame signal/frame.bmp script.sim &
tracer=$!
for _ in $(seq 100); do [ -n "$(ls -A signal)" ] && break; sleep 0.05; done
pid=$(pgrep -P "$tracer")
kill -TERM "$pid"
status=0
wait "$tracer" || status=$?
[ "$status" = 143 ] || fail "signal: status $status, not 143"
[ -z "$(ls -A signal)" ] || fail "signal: left behind: $(ls -A signal)"

# A file with two names on a full disk (a small tmpfs in a mount namespace of
# its own): the frame is refused before a byte of the file changes, both names
# keep what they held, and once there is room both show the frame.
rm -rf full && mkdir full
if unshare -rm sh -c 'mount -t tmpfs -o size=2m tmpfs full' 2>/dev/null; then
  unshare -rm sh -c '
    sim=$1 script=$2
    mount -t tmpfs -o size=2m tmpfs full && cd full || exit 1
    echo "precious user data" >a.bmp && ln a.bmp b.bmp
    dd if=/dev/zero of=filler bs=4k 2>/dev/null
    status=0
    "$sim" --dump-frame a.bmp "$script" 2>../full-err.txt || status=$?
    echo "$status" >../full-status.txt
    cp a.bmp ../full-a.bmp && cp b.bmp ../full-b.bmp
    rm filler
    "$sim" --dump-frame a.bmp "$script" 2>>../full-err.txt && [ a.bmp -ef b.bmp ] && cp b.bmp ../full-after.bmp
  ' sh "$sim" "$work/script.sim" || true
  [ "$(cat full-status.txt)" = 1 ] && grep -q "No space left on device" full-err.txt ||
    fail "full disk: status $(cat full-status.txt): $(cat full-err.txt)"
  for copy in full-a.bmp full-b.bmp; do
    [ "$(cat "$copy")" = "precious user data" ] || fail "full disk: $copy holds $(head -c 40 "$copy" | od -c | head -n 2)"
  done
  same_frame full-after.bmp || fail "full disk: with room again the frame was not written to both names"
else
  echo "no user and mount namespaces here: the full disk case is skipped"
fi

[ "$failures" = 0 ] || exit 1
echo "dump frame test passed"
