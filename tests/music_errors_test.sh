#!/usr/bin/env bash
# The real window under Xvfb when the music cannot start: whatever is in the way
# of "Intro.mp3", no audio device, a read-only folder. Each time an error box
# shows the reason readably, the box goes when dismissed, the game comes up and
# plays, SIGTERM closes it with status 0, and the user's files are exactly as
# they were. Also: our own leftover track is taken over quietly and removed at
# close. FONTS is "core" (the server has core fonts) or "none" (none, as on a
# fresh machine); our box shows on both, and each case dismisses it another way.
set -euo pipefail
game=$1
work=$2
fonts=$3
close_window=$4  # asks a window to close, as its close button does
here=$(cd "$(dirname "$0")" && pwd)
chattr -i "$work/read_only_folder" 2>/dev/null || true  # left so by a run that was killed
. "$here/xvfb_lib.sh"
frozen=""   # a folder made read-only, to be made writable again whatever happens
mounted=""
on_exit() {
  [ -n "$frozen" ] && chattr -i "$frozen" 2>/dev/null || true
  [ -n "$mounted" ] && umount "$mounted" 2>/dev/null || true
}
begin_window_test "$work" "$fonts"
fail() { echo "FAIL: $fonts fonts: ${case:-}: $*" >&2; exit 1; }
kind=ours  # SDL's own box is not used on X11

# Everything in a folder, links with their targets, files with their contents.
snapshot() {
  (cd "$1" && find . -mindepth 1 -printf '%p %y %l\n' | sort &&
     find . -type f -exec md5sum {} + | sort -k2)
}

# Whether the box reads WORDS: OCR confuses a letter now and then ("af" for
# "of" in SDL's small core font), so three words in four must come through.
box_reads() {
  text=$(read_box "$1" "$work/$case-box.png")
  local seen want found=0 w
  seen=" $(tr -c '[:alnum:]' ' ' <<<"$text") "
  read -ra want <<<"$(tr -c '[:alnum:]' ' ' <<<"$2")"
  for w in "${want[@]}"; do [[ "$seen" == *" $w "* ]] && found=$((found + 1)); done
  [ $((found * 4)) -ge $((${#want[@]} * 3)) ]
}
viewable() { xwininfo -id "$1" 2>/dev/null | grep -q IsViewable; }
# Space again and again until the frame moves: a key sent just as the window
# takes over from the box may be refused (xdotool says so) or lost.
press_space_and_differs() {
  xdotool key --window "$win" space 2>/dev/null || true
  differs
}
differs() {
  import -silent -window "$win" "$work/$case-round.png"
  [ "$(pixels_differ "$work/$case-round.png" "$work/$case-start.png")" != 0 ]
}

# Our box sits centred over the game window and carries the red error mark.
geometry() { xwininfo -id "$1" | awk '/Absolute upper-left X:/ {x = $4} /Absolute upper-left Y:/ {y = $4}
  /Width:/ {w = $2} /Height:/ {h = $2} END {print x, y, w, h}'; }
looks_like_ours() {
  local bx by bw bh gx gy gw gh red
  read -r bx by bw bh < <(geometry "$1")
  read -r gx gy gw gh < <(geometry "$(game_window_id)")
  [ $(((2 * bx + bw) - (2 * gx + gw))) -le 1 ] && [ $(((2 * bx + bw) - (2 * gx + gw))) -ge -1 ] &&
    [ $(((2 * by + bh) - (2 * gy + gh))) -le 1 ] && [ $(((2 * by + bh) - (2 * gy + gh))) -ge -1 ] ||
    fail "the box ($bw x $bh at $bx,$by) is not centred over the game window ($gw x $gh at $gx,$gy)"
  red=$(convert "$work/$case-box.png" -crop 80x80+0+0 +repage -fx 'r > 0.8 && g < 0.3 && b < 0.3' \
    -format '%[fx:round(mean * w * h)]' info:)
  [ "$red" -ge 400 ] || fail "no red error mark in the box's top-left corner ($red red pixels)"
}

# Dismisses the box the way the case names: a key, a click on OK, or its close button.
dismiss() {
  local how=$1 box=$2
  [ "$kind" = ours ] || how=Return  # SDL's own box knows Return, Escape and its button
  case "$how" in
    click)
      local w h
      read -r w h < <(xwininfo -id "$box" | awk '/Width:/ {w = $2} /Height:/ {h = $2} END {print w, h}')
      xdotool mousemove --window "$box" $((w - 54)) $((h - 24)) click 1 ;;  # OK, bottom right
    close) "$close_window" "$box" ;;
    # The key's release may find the box gone already, which xdotool reports,
    # and the key would stay down on the server for the next case's box (which
    # ignores a key held since before it showed): let it go explicitly.
    *) xdotool key --window "$box" "$how" 2>/dev/null || true
       xdotool keyup "$how" 2>/dev/null || true ;;
  esac
}

# run_case NAME EXPECTED-ERROR(empty: none) WORDS-ON-SCREEN DISMISS [VAR=VALUE ...]
# The case's folder $dir has been prepared; the game runs in it.
run_case() {
  case=$1
  local expect=$2 words=$3 how=$4
  shift 4
  local before started box text status
  before=$(snapshot "$dir")
  started=$(date +%s%N)
  (cd "$dir" && exec env SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/$case.raw" "$@" \
     "$game" >"$work/$case.out" 2>&1) &
  pid=$!

  if [ -n "$expect" ]; then
    poll_until 10 error_box_shown || fail "no error box appeared: $(cat "$work/$case.out")"
    box=$(error_box)
    grep -q "^corvane: .*$expect" "$work/$case.out" ||
      fail "the error did not say \"$expect\": $(cat "$work/$case.out")"
    [ "$(box_kind "$box")" = "$kind" ] || fail "$(box_kind "$box") box, not $kind"
    poll_until 5 viewable "$box" || fail "the error box is not on the screen"
    # The box may still be drawing its first frame: read until the words show.
    poll_until 10 box_reads "$box" "$words" ||
      fail "the box does not read \"$words\"; it reads: $text"
    echo "$case: $kind box reads: $text"
    [ "$kind" = ours ] && looks_like_ours "$box"
    dismiss "$how" "$box"
    poll_until 5 no_error_box || fail "the error box did not close on $how"
  fi

  win=$(wait_game_window)
  [ -n "$win" ] && poll_until 10 viewable "$win" || fail "the 600x600 game window did not come up"
  if [ -z "$expect" ]; then
    no_error_box || fail "an error box appeared: $(cat "$work/$case.out")"
    # Notes ("corvane: note: ...") are not errors.
    ! grep -v '^corvane: note: ' "$work/$case.out" | grep -q '^corvane: ' || fail "an error was reported: $(cat "$work/$case.out")"
    cmp -s "$dir/Intro.mp3" "$here/../assets/Intro.mp3" || fail "Intro.mp3 is not the track while open"
    [ "$(stat -c %i "$dir/Intro.mp3")" = "$leftover" ] || fail "the leftover Intro.mp3 was copied, not taken over"
  fi

  poll_until 5 import -silent -window "$win" "$work/$case-start.png" ||
    fail "cannot take a picture of the game window; the game said: $(cat "$work/$case.out")"
  # A loaded machine may take seconds to bring the first frames up.
  poll_until 20 press_space_and_differs || fail "space did not start a round"

  local closing=$(date +%s%N)
  kill -TERM "$pid"
  poll_until 10 gone "$pid" || fail "the game did not close on SIGTERM"
  echo "$case: closed in $((($(date +%s%N) - closing) / 1000000)) ms"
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
run_case foreign_file "a different file of that name is in the way" \
  "a different file of that name is in the way" Return
# Again in the same folder: SDL's own box used to show nothing the second time.
run_case foreign_file_again "a different file of that name is in the way" \
  "a different file of that name is in the way" Return

fresh link_to_user_file
echo "precious" >"$dir/song.mp3"
ln -s song.mp3 "$dir/Intro.mp3"
run_case link_to_user_file "a symbolic link of that name is in the way" "symbolic link" space

fresh dangling_link
ln -s missing/Intro.mp3 "$dir/Intro.mp3"
run_case dangling_link "a symbolic link of that name is in the way" "symbolic link" Escape

fresh no_audio_device
echo "a user's notes" >"$dir/notes.txt"
run_case no_audio_device "cannot start audio" "cannot start audio" click SDL_AUDIODRIVER=nonexistent

fresh identical_leftover
cp "$here/../assets/Intro.mp3" "$dir/Intro.mp3"
leftover=$(stat -c %i "$dir/Intro.mp3")
run_case identical_leftover "" "" ""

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
  run_case read_only_folder "cannot create $dir/Intro.mp3: " "cannot create" close
fi
if [ -n "$frozen" ]; then chattr -i "$frozen"; frozen=""; fi
if [ -n "$mounted" ]; then umount "$mounted"; mounted=""; fi

echo "music errors test passed ($fonts fonts, $kind box)"
