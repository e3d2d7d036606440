#!/usr/bin/env bash
# A close is obeyed within a bounded time while a file system has stopped
# answering (a FUSE server stopped, as a network home that drops out): the
# replay being read and the recording being written (bindfs -o direct_io, so
# every read and write waits on the server) and the music file removed at
# close (bindfs's default options). The game ends with status 0 within a few
# seconds of SIGTERM, its window gone, and says on standard error what it
# could not finish; the recording, once the server answers again, is a script
# that runs to its last line. Where FUSE cannot mount, the test is skipped (77).
set -euo pipefail
game=$1
sim=$2
work=$3
here=$(cd "$(dirname "$0")" && pwd)
[ -d "$work/mnt" ] && fusermount -u "$work/mnt" 2>/dev/null || true  # left by a run that was killed
. "$here/xvfb_lib.sh"
. "$here/replay_lib.sh"
server=""
# The server answers again before anything else, so nothing stays waiting on it.
on_exit() {
  [ -z "$server" ] || kill -CONT "$server" 2>/dev/null || true
  [ -z "${pid:-}" ] || { kill -9 "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; } || true
  poll_until 10 fusermount -u "$work/mnt" 2>/dev/null || true
}
begin_window_test "$work"
export SDL_AUDIODRIVER=dummy
command -v bindfs >/dev/null || fail "bindfs is not installed"
mkdir src mnt

# mount OPTIONS...: src seen through bindfs at mnt; server is its pid.
mount_src() {
  if ! why=$(bindfs "$@" "$work/src" "$work/mnt" 2>&1); then
    echo "SKIP: FUSE cannot mount here: ${why:-bindfs failed}"
    exit 77
  fi
  server=$(pgrep -n -f "^bindfs .*$work/src $work/mnt\$") || fail "no bindfs process for $work/mnt"
}
unmount_src() {
  kill -CONT "$server"
  server=""
  # The game's last close of a file there may still be under way.
  poll_until 10 fusermount -u "$work/mnt" 2>/dev/null || fail "$1: $work/mnt stays busy once the server answers again"
}
gone() { ! kill -0 "$pid" 2>/dev/null; }
now_ms() { date +%s%3N; }

# closed_within CASE SECONDS: SIGTERM; the game must end with status 0 and its
# window must go within SECONDS.
closed_within() {
  local case=$1 limit=$2 sent status=0
  sent=$(now_ms)
  kill -TERM "$pid"
  poll_until "$limit" gone || fail "$case: SIGTERM not obeyed within $limit s while the file system does not answer"
  wait "$pid" || status=$?
  pid=""
  [ "$status" = 0 ] || fail "$case: the game exited with status $status; it said: $(cat game.out)"
  echo "$case: ended $(($(now_ms) - sent)) ms after SIGTERM"
  poll_until 2 eval '! has_window' || fail "$case: the window stayed after the game ended"
}
said() { grep -qF -- "$2" game.out || fail "$1: standard error does not say \"$2\": $(cat game.out)"; }

# 1. The replay read on a server that stopped mid-replay.
mount_src -o direct_io
{ printf 'seed 1\nkey 32\n'; head -c 4000000 /dev/zero | tr '\0' '\n'; printf 'tick 30\nclose\n'; } >src/long.sim
start_game_window "$game" --replay mnt/long.sim  # short names: messages cut a quoted name at 40 characters
sleep 1.5  # into the blank lines, read a share a period
kill -STOP "$server"
sleep 0.5
closed_within replay 10
said replay "the replay 'mnt/long.sim' was still being read"
unmount_src replay

# 2. The recording's write on a server that stopped mid-round.
mount_src -o direct_io
start_game_window "$game" --record mnt/rec.sim
xdotool key --window "$win" space
sleep 0.5
kill -STOP "$server"
xdotool key --window "$win" space  # its line waits on the server
sleep 0.5
closed_within recording 10
said recording "the recording 'mnt/rec.sim' lacks its last lines"
unmount_src recording
"$sim" --summary src/rec.sim >/dev/null || fail "recording: corvane-sim refuses what reached the file: $(cat src/rec.sim)"
[ "$(tail -c1 src/rec.sim | od -An -c | tr -d ' ')" = '\n' ] || fail "recording: the file ends mid-line"

# 3. The music file in a folder whose server stopped while the game played.
mount_src
start_game_window env -C "$work/mnt" "$game"
poll_until 10 test -f src/Intro.mp3 || fail "music: no Intro.mp3 in the folder"
kill -STOP "$server"
closed_within music 10
# The folder named whole, however long its name.
said music "the music file 'Intro.mp3' may be left behind in $(realpath "$work/mnt")"
unmount_src music
echo "close with stalled files test passed"
