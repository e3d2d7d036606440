#!/usr/bin/env bash
# The real window under Xvfb when the music cannot start: whatever is in the way
# of "Intro.mp3", no audio device, a read-only folder. Each time the error box
# names the reason, the game still comes up and plays, SIGTERM closes it with
# status 0, and the user's files are exactly as they were. Also: our own
# leftover track is taken over quietly and removed at close.
set -euo pipefail
game=$1
work=$2
here=$(cd "$(dirname "$0")" && pwd)
chattr -i "$work/read_only_folder" 2>/dev/null || true  # left so by a run that was killed
rm -rf "$work" && mkdir -p "$work" && cd "$work"

fail() { echo "FAIL: ${case:-}: $*" >&2; exit 1; }

frozen=""   # a folder made read-only, to be made writable again whatever happens
mounted=""
cleanup() {
  [ -n "${pid:-}" ] && kill -9 "$pid" 2>/dev/null || true
  [ -n "$frozen" ] && chattr -i "$frozen" 2>/dev/null || true
  [ -n "$mounted" ] && umount "$mounted" 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
}
. "$here/xvfb_lib.sh"
start_xvfb
trap cleanup EXIT

# Top-level windows titled Corvane, as "id WxH". The error box's title is a
# UTF-8 property that xdotool's name search misses; xwininfo lists it.
corvane_windows() {
  xwininfo -root -children 2>/dev/null |
    awk '$2 == "\"Corvane\":" { for (i = 3; i <= NF; i++) if ($i ~ /^[0-9]+x[0-9]+\+/) { split($i, g, "+"); print $1, g[1] } }'
}
game_window() { corvane_windows | awk '$2 == "600x600" { print $1; exit }'; }
error_box() { corvane_windows | awk '$2 != "600x600" { print $1; exit }'; }

# Everything in a folder, links with their targets, files with their contents.
snapshot() {
  (cd "$1" && find . -mindepth 1 -printf '%p %y %l\n' | sort &&
     find . -type f -exec md5sum {} + | sort -k2)
}

# run_case NAME EXPECTED-ERROR(empty: none) [VAR=VALUE ...]
# The case's folder $dir has been prepared; the game runs in it.
run_case() {
  case=$1
  local expect=$2
  shift 2
  local before started box win diff status
  before=$(snapshot "$dir")
  started=$(date +%s%N)
  (cd "$dir" && exec env SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/$case.raw" "$@" \
     "$game" >"$work/$case.out" 2>&1) &
  pid=$!

  if [ -n "$expect" ]; then
    box=""
    for _ in $(seq 100); do box=$(error_box); [ -n "$box" ] && break; sleep 0.1; done
    [ -n "$box" ] || fail "no error box appeared"
    grep -q "^Corvane: .*$expect" "$work/$case.out" ||
      fail "the error did not say \"$expect\": $(cat "$work/$case.out")"
    echo "$case: $(grep '^Corvane: ' "$work/$case.out")"
    xdotool key --window "$box" Return 2>/dev/null
    for _ in $(seq 50); do [ -z "$(error_box)" ] && break; sleep 0.1; done
    [ -z "$(error_box)" ] || fail "the error box did not close on Return"
  fi

  win=""
  for _ in $(seq 100); do
    win=$(game_window)
    [ -n "$win" ] && xwininfo -id "$win" | grep -q IsViewable && break
    win=""
    sleep 0.1
  done
  [ -n "$win" ] || fail "the 600x600 game window did not come up"
  sleep 0.5
  if [ -z "$expect" ]; then
    [ -z "$(error_box)" ] || fail "an error box appeared: $(cat "$work/$case.out")"
    ! grep -q '^Corvane: ' "$work/$case.out" || fail "an error was reported: $(cat "$work/$case.out")"
    cmp -s "$dir/Intro.mp3" "$here/../assets/Intro.mp3" || fail "Intro.mp3 is not the track while open"
    [ "$(stat -c %i "$dir/Intro.mp3")" != "$leftover" ] || fail "the leftover Intro.mp3 was not replaced"
  fi

  import -silent -window "$win" "$work/$case-start.png"
  xdotool key --window "$win" space 2>/dev/null
  sleep 0.6
  import -silent -window "$win" "$work/$case-round.png"
  diff=$(compare -metric AE "$work/$case-round.png" "$work/$case-start.png" null: 2>&1 || true)
  [ "$diff" != 0 ] || fail "space did not start a round"

  local closing=$(date +%s%N)
  kill -TERM "$pid"
  for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  echo "$case: closed in $((($(date +%s%N) - closing) / 1000000)) ms"
  kill -0 "$pid" 2>/dev/null && fail "the game did not close on SIGTERM"
  status=0
  wait "$pid" || status=$?
  pid=""
  [ "$status" = 0 ] || fail "the game exited with status $status"

  if [ -z "$expect" ]; then
    [ -z "$(ls -A "$dir")" ] || fail "left behind: $(ls -A "$dir")"
  else
    [ "$(snapshot "$dir")" = "$before" ] || fail "the folder changed:
before:
$before
after:
$(snapshot "$dir")"
  fi
  rm -f "$work/$case.raw"
  echo "$case: passed in $((($(date +%s%N) - started) / 1000000)) ms"
}

fresh() { dir=$work/$1; mkdir -p "$dir"; }

fresh foreign_file
echo "my own song" >"$dir/Intro.mp3"
run_case foreign_file "a different file of that name is in the way"

fresh link_to_user_file
echo "precious" >"$dir/song.mp3"
ln -s song.mp3 "$dir/Intro.mp3"
run_case link_to_user_file "a symbolic link of that name is in the way"

fresh dangling_link
ln -s missing/Intro.mp3 "$dir/Intro.mp3"
run_case dangling_link "a symbolic link of that name is in the way"

fresh no_audio_device
echo "a user's notes" >"$dir/notes.txt"
run_case no_audio_device "cannot start audio" SDL_AUDIODRIVER=nonexistent

fresh identical_leftover
cp "$here/../assets/Intro.mp3" "$dir/Intro.mp3"
leftover=$(stat -c %i "$dir/Intro.mp3")
run_case identical_leftover ""

# root writes into a folder whatever its mode: make it immutable, or mount it read-only.
fresh read_only_folder
echo "a user's notes" >"$dir/notes.txt"
if chattr +i "$dir" 2>/dev/null; then
  frozen=$dir
elif mount --bind "$dir" "$dir" 2>/dev/null; then
  mounted=$dir
  mount -o remount,bind,ro "$dir" 2>/dev/null || true
fi
if touch "$dir/probe" 2>/dev/null; then
  rm -f "$dir/probe"
  echo "read_only_folder: skipped, this machine cannot make a folder read-only for root"
else
  run_case read_only_folder "cannot create $dir/Intro.mp3: "
fi
if [ -n "$frozen" ]; then chattr -i "$frozen"; frozen=""; fi
if [ -n "$mounted" ]; then umount "$mounted"; mounted=""; fi

echo "music errors test passed"
