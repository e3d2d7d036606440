#!/usr/bin/env bash
# The music file in a plain folder and in a FUSE folder (bindfs), which has no
# unnamed files and no renameat2 flags, as NFS and some CIFS mounts: the music
# starts, the user's files are kept, and a game killed at any step of writing,
# taking over or removing the track leaves nothing the next start does not clean.
# KIND is "plain" or "fuse"; where FUSE cannot mount, the test is skipped (77).
set -euo pipefail
game=$1
track=$2
work=$3
kind=$4
here=$(cd "$(dirname "$0")" && pwd)
[ -d "$work/mnt" ] && fusermount -u "$work/mnt" 2>/dev/null || true  # left by a run that was killed
. "$here/xvfb_lib.sh"
mounted=""
on_exit() { [ -z "$mounted" ] || fusermount -u "$mounted" 2>/dev/null || true; }
begin_window_test "$work"
trap - EXIT
trap '[ -n "${pid:-}" ] && kill -9 "$pid" 2>/dev/null; on_exit; kill "$xvfb" 2>/dev/null || true' EXIT

# src holds the files; the game runs in dir, which is src itself or src seen through bindfs.
mkdir src
dir=$work/src
if [ "$kind" = fuse ]; then
  command -v bindfs >/dev/null || fail "bindfs is not installed"
  mkdir mnt
  if ! why=$(bindfs "$work/src" "$work/mnt" 2>&1); then
    echo "SKIP: FUSE cannot mount here: ${why:-bindfs failed}"
    exit 77
  fi
  mounted=$work/mnt
  dir=$mounted
fi

# Everything in the folder: name, type, owner, links, contents.
snapshot() { (cd "$src_dir" && find . -mindepth 1 -printf '%p %y %u %n ' -exec sh -c '[ -f "$1" ] && md5sum <"$1" || echo' _ {} \; | sort); }
src_dir=$work/src
# Whether the folder holds what it held before, and besides only files under
# our own names: the track and our temporary files.
only_ours_added() {
  local now
  now=$(snapshot)
  [ -z "$(comm -23 <(echo "$before") <(echo "$now"))" ] &&
    [ -z "$(comm -13 <(echo "$before") <(echo "$now") | grep -Ev '^\./Intro\.mp3(\.corvane-[A-Za-z0-9]{6})? f ')" ]
}
# As it was, once a FUSE folder has dropped the files a closed game held open.
unchanged() { poll_until 5 eval '[ "$(snapshot)" = "$before" ]' || fail "$1: the folder changed: $(diff <(echo "$before") <(snapshot) || true)"; }
# heard FILE: FILE holds two seconds of sound that is not all silence.
heard() { [ -f "$1" ] && [ "$(stat -c %s "$1")" -ge 352800 ] && [ -n "$(head -c 352800 "$1" | tr -d '\0' | head -c 1)" ]; }

# The user's files, some named as ours would be, none of them ours to remove.
plant_users_files() {
  echo "the user's notes" >"$src_dir/Intro.mp3.backup"
  echo "notes" >"$src_dir/Intro.mp3.corvane-backup"  # named as ours would be; not the track's bytes
  echo "a copy kept under two names" >"$src_dir/Intro.mp3.corvane-Linked"
  ln "$src_dir/Intro.mp3.corvane-Linked" "$src_dir/keep.mp3"
  ln -s keep.mp3 "$src_dir/Intro.mp3.corvane-Symbol"
  if [ "$(id -u)" = 0 ]; then
    echo "another user's partial file" >"$src_dir/Intro.mp3.corvane-Theirs"
    chown 65534 "$src_dir/Intro.mp3.corvane-Theirs"
  fi
}
clear_folder() { find "$src_dir" -mindepth 1 -delete; }

# play NAME: the game started in the folder plays the track; closed by SIGTERM
# with status 0, it leaves the folder as it found it but for our own files.
play() {
  local case=$1 status=0
  start_game env -C "$dir" SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/$case.raw" "$game"
  poll_until 20 heard "$work/$case.raw" || fail "$case: no music; the game said: $(cat game.out)"
  cmp -s "$dir/Intro.mp3" "$track" || fail "$case: Intro.mp3 is not the track while the game runs"
  kill -TERM "$pid"
  wait "$pid" || status=$?
  pid=""
  [ "$status" = 0 ] || fail "$case: the game exited with status $status; it said: $(cat game.out)"
  ! grep -v '^corvane: note: ' game.out | grep -q '^corvane: ' || fail "$case: an error was reported: $(cat game.out)"
}

# The music starts, and the track goes at close.
clear_folder
plant_users_files
before=$(snapshot)
play fresh
unchanged fresh

# A file of the user's at the track's name is kept, and the game runs silent.
echo "the user's song" >"$src_dir/Intro.mp3"
before=$(snapshot)
start_game env -C "$dir" SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/foreign.raw" "$game"
poll_until 10 error_box_shown || fail "foreign: no error box; the game said: $(cat game.out)"
grep -q "a different file of that name is in the way" game.out || fail "foreign: the reason was not given: $(cat game.out)"
kill -TERM "$pid"
status=0
wait "$pid" || status=$?
pid=""
[ "$status" = 0 ] || fail "foreign: the game exited with status $status"
unchanged foreign

# The user's Intro.mp3 with a second name like our temporary ones: both kept,
# and the box says so truly.
clear_folder
echo "the user's song" >"$src_dir/Intro.mp3"
ln "$src_dir/Intro.mp3" "$src_dir/Intro.mp3.corvane-Copy01"
before=$(snapshot)
start_game env -C "$dir" SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/linked.raw" "$game"
poll_until 10 error_box_shown || fail "linked: no error box; the game said: $(cat game.out)"
grep -q "a file of that name with other names too is in the way; it was left alone" game.out ||
  fail "linked: the reason was not given: $(cat game.out)"
kill -TERM "$pid"
wait "$pid" || fail "linked: the game exited with status $?"
pid=""
unchanged linked

# Two games in one folder share the track, as they do on a plain folder: on
# FUSE the first game's track has a hidden second name while it is open.
clear_folder
plant_users_files
before=$(snapshot)
start_game env -C "$dir" SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/first.raw" "$game"
first=$pid
poll_until 20 heard "$work/first.raw" || fail "two games: the first plays no music: $(cat game.out)"
mv game.out first.out
env -C "$dir" SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/second.raw" "$game" >second.out 2>&1 &
pid=$!
poll_until 20 heard "$work/second.raw" || fail "two games: the second plays no music: $(cat second.out)"
no_error_box || fail "two games: an error box: $(cat second.out)"
! grep -v '^corvane: note: ' second.out | grep -q '^corvane: ' || fail "two games: the second reported: $(cat second.out)"
for p in "$pid" "$first"; do
  kill -TERM "$p"
  wait "$p" || fail "two games: a game exited with status $?: $(cat first.out second.out)"
done
pid=""
unchanged "two games"

# The user's file moved onto Intro.mp3 while the game removes its track at
# close is kept: strace holds each removal five seconds, and the file comes then.
clear_folder
before=$(snapshot)
echo "the user's song" >"$work/users.mp3"
# strace joins once the music plays: what the start removes (fontconfig's
# cache files on a new machine, say) is not held.
(cd "$dir" && exec env SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/swap.raw" "$game" >"$work/game.out" 2>&1) &
pid=$!
poll_until 60 heard "$work/swap.raw" || fail "swap: no music: $(cat "$work/game.out")"
game_pid=$pid
strace -f -o /dev/null -p "$game_pid" -e trace=unlink,unlinkat -e inject=unlink,unlinkat:delay_enter=5s &
traced() { ! grep -q '^TracerPid:[[:space:]]*0$' "/proc/$game_pid/status"; }
poll_until 20 traced || fail "swap: strace did not attach"
kill -TERM "$game_pid"
# unlink and unlinkat (87, 263) held at their entry.
removing() { read -r nr _ <"/proc/$game_pid/syscall" && { [ "$nr" = 87 ] || [ "$nr" = 263 ]; }; }
poll_until 20 removing || fail "swap: the game never removed its track"
mv "$work/users.mp3" "$src_dir/Intro.mp3"
poll_until 30 gone "$pid" || fail "swap: the game did not end"
wait "$pid" || fail "swap: the game exited with status $?: $(cat game.out)"
pid=""
[ "$(cat "$src_dir/Intro.mp3" 2>/dev/null)" = "the user's song" ] || fail "swap: the user's file moved onto Intro.mp3 was removed"
rm "$src_dir/Intro.mp3"
unchanged swap

# Killed at a step: the system call and its place among its kind, as strace
# counts them, from a clean folder or with our own leftover track there. A call
# the start never makes is met at close, or not at all; either way, whatever
# is left must be ours alone, and the next start must clean it.
kills=(
  "fresh write 1"        # while the track is written
  "fresh link 1"         # the track written, about to get its name
  "fresh linkat 1"
  "fresh unlink 1"       # named, its temporary name not yet gone; or at close
  "fresh renameat2 1"
  "leftover renameat2 1" # taking over our leftover, or moving it aside at close
  "leftover unlink 1"
)
for k in "${kills[@]}"; do
  read -r start call nth <<<"$k"
  case="killed_at_${start}_${call}_$nth"
  clear_folder
  plant_users_files
  before=$(snapshot)
  [ "$start" = leftover ] && cp "$track" "$src_dir/Intro.mp3"
  (cd "$dir" && exec env SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/$case.raw" \
     strace -f -o /dev/null -e trace="$call" -e inject="$call:signal=SIGKILL:when=$nth" "$game" >"$work/game.out" 2>&1) &
  pid=$!
  # Killed at start-up, or the window came up; then it is closed, and the
  # call may be met on the way out.
  until gone "$pid" || [ -n "$(game_window_id)" ]; do sleep 0.1; done
  if ! gone "$pid"; then
    # The step may kill it meanwhile: a child already gone is no failure.
    for child in $(pgrep -P "$pid"); do kill -TERM "$child" 2>/dev/null || true; done
    poll_until 20 gone "$pid" || fail "$case: the game did not close"
  fi
  status=0
  wait "$pid" || status=$?
  pid=""
  echo "$case: status $status, left: $(cd "$src_dir" && comm -13 <(echo "$before" | cut -d' ' -f1) <(find . -mindepth 1 | sort) | tr '\n' ' ')"
  # A FUSE folder may still be dropping the files the dead process held open.
  poll_until 5 only_ours_added || fail "$case: left something not ours: $(diff <(echo "$before") <(snapshot) || true)"
  play "$case-next"
  unchanged "$case, then the next start"
done
echo "music folders test passed ($kind)"
