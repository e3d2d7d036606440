#!/usr/bin/env bash
# Muting the real game: M silences the music and M brings it back at the place
# in the track it would have reached, as SDL's disk audio driver writes it in
# real time. --mute starts silent, with the mark shown.
set -euo pipefail
game=$1
check=$2
track=$3
work=$4
. "$(dirname "$0")/xvfb_lib.sh"
begin_window_test "$work"

start_game env SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/audio.raw" "$game"
# written FILE SECONDS: FILE holds that much sound (44.1 kHz, stereo, 16 bits).
written() { [ -f "$1" ] && [ "$(stat -c %s "$1")" -ge $(($2 * 176400)) ]; }
poll_until 10 written audio.raw 2 || fail "no music written"
xdotool key --window "$win" m
sleep 1.5
xdotool key --window "$win" m
poll_until 10 written audio.raw 5 || fail "the music stopped"
kill -TERM "$pid"
wait "$pid" || fail "the game exited with status $?"
pid=""
"$check" audio.raw "$track" 1300 || fail "muting lost the music's place"

# Started muted: nothing but silence is written, and the mark shows.
start_game env SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/muted.raw" "$game" --mute
poll_until 10 written muted.raw 2 || fail "nothing written while muted"
[ -z "$(tr -d '\0' <muted.raw | head -c 1)" ] || fail "--mute played sound"
# The start screen as drawn, but for the mark in the bottom-left corner.
start_bmp="$(dirname "$0")/../assets/start.bmp"
import -silent -window "$win" muted.png
corner() { convert "$1" -crop 100x40+0+560 +repage "$2"; }
rest() { convert "$1" -fill black -draw 'rectangle 0,560 99,599' "$2"; }
corner muted.png a.png; corner "$start_bmp" b.png
[ "$(pixels_differ a.png b.png)" != 0 ] || fail "no mark while muted"
rest muted.png a.png; rest "$start_bmp" b.png
[ "$(pixels_differ a.png b.png)" = 0 ] || fail "the muted mark covers more than its corner"
echo "mute test passed"
