# Sourced by the scripts that drive the real window: a private X server and the
# game's window on it.

# poll_until SECONDS COMMAND...: runs COMMAND every 0.1 s (POLL_EVERY seconds
# when set) until it succeeds; fails (status 1) when SECONDS pass first. Window
# tests wait for a state with this instead of sleeping a fixed time.
poll_until() {
  local limit=$1 start=$SECONDS
  shift
  until "$@"; do
    [ $((SECONDS - start)) -lt "$limit" ] || return 1
    sleep "${POLL_EVERY:-0.1}"
  done
}

# How many pixels of two pictures differ (0: the same picture).
pixels_differ() { compare -metric AE "$1" "$2" null: 2>&1 || true; }
# Whether two pictures are within 3 % (RMSE) of each other: for smoothed ones.
pictures_close() {
  [ "$(compare -metric RMSE "$1" "$2" null: 2>&1 | sed 's/.*(\(.*\))/\1/' | awk '{print ($1 < 0.03)}')" = 1 ]
}
# Whether the process PID has ended.
gone() { ! kill -0 "$1" 2>/dev/null; }

# The game window ($win) as the X server has it: its size (WxH), its place
# (X,Y), and whether its content is exactly a picture (the screenshot is left
# in shot.png for the failure's message).
size() { xwininfo -id "$win" | awk '/Width:/ {w = $2} /Height:/ {h = $2} END {print w "x" h}'; }
where() { xwininfo -id "$win" | awk '/Absolute upper-left X:/ {x = $4} /Absolute upper-left Y:/ {y = $4} END {print x "," y}'; }
sized() { [ "$(size)" = "$1" ]; }
placed() { [ "$(where)" = "$1" ]; }
shows() { import -silent -window "$win" shot.png 2>/dev/null && [ "$(pixels_differ shot.png "$1")" = 0 ]; }
# fullscreen_shows WxH PICTURE: the window fills a WxH screen (wider than
# high) with PICTURE, a square as high as the screen, centred on black.
fullscreen_shows() {
  local w=${1%x*} h=${1#*x} left
  left=$(((w - h) / 2))
  import -silent -window "$win" fs.png 2>/dev/null || return 1
  [ "$(identify -format %wx%h fs.png)" = "$1" ] || return 1
  convert fs.png -crop "${h}x${h}+${left}+0" +repage picture.png
  [ "$(convert fs.png -fill black -draw "rectangle $left,0 $((left + h - 1)),$((h - 1))" -format '%[fx:maxima]' info:)" = 0 ] &&
    pictures_close picture.png "$2"
}

# start_sized WxH COMMAND...: like start_game, for a game window of that size,
# waited for until it is shown.
start_sized() {
  local want=$1
  shift
  "$@" >game.out 2>&1 &
  pid=$!
  win=""
  for _ in $(seq 100); do
    win=$(xdotool search --pid "$pid" 2>/dev/null | head -n1 || true)
    [ -n "$win" ] && [ "$(size)" = "$want" ] && break
    win=""
    sleep 0.1
  done
  [ -n "$win" ] || fail "no ${want} window appeared; the game said: $(cat game.out)"
  viewable() { xwininfo -id "$win" | grep -q IsViewable; }
  poll_until 30 viewable || fail "the ${want} window was not shown in 30 s"
}

# close_game [WHAT [OUTPUT]]: SIGTERM ends the game ($pid) within 20 s, with
# status 0; WHAT starts the failure's message, which ends with OUTPUT (the
# game's standard error, game.out unless named).
close_game() {
  local what=${1:+$1: } out=${2:-game.out} status=0
  kill -TERM "$pid"
  poll_until 20 gone "$pid" || fail "${what}SIGTERM did not close the game"
  wait "$pid" || status=$?
  pid=""
  [ "$status" = 0 ] || fail "${what}exit status $status after SIGTERM: $(cat "$out" 2>/dev/null)"
}

# Starts openbox and waits until it is ready; sets wm (its pid). Openbox
# announces itself on the root window before it is ready: a window mapped in
# that gap is never mapped at all (and SDL waits for it for ever), so this
# waits for the command openbox runs once its start-up is over.
start_openbox() {
  rm -f wm.ready
  openbox --startup "touch $PWD/wm.ready" >wm.out 2>&1 &
  wm=$!
  poll_until 10 test -e wm.ready || fail "the window manager did not start: $(cat wm.out)"
}

# message_in PICTURE: whether a screenshot of the game shows the hidden
# message's band: its top edge dark, its lettering light.
message_in() {
  local edge text
  edge=$(convert "$1" -crop 150x2+184+504 +repage -format '%[fx:maxima.r+maxima.g+maxima.b]' info:)
  text=$(convert "$1" -crop 262x24+184+504 +repage -colorspace gray -threshold 80% -format '%[fx:mean]' info:)
  awk -v e="$edge" -v t="$text" 'BEGIN { exit !(e == 0 && t > 0.04) }'
}

# Starts Xvfb on a display it picks itself (no race with other servers), or
# within XVFB_DISPLAYS (FIRST-LAST) when that is set; sets
# DISPLAY and xvfb (the server's pid). The screen is 2560 x 1440 unless
# XVFB_SCREEN names another (WxHxDEPTH). -noreset: by default the server resets
# when its last client leaves, and a client connecting during that reset is
# refused, so the game would miss the display our own readiness probe just used.
# FONTS picks the server's core fonts, which SDL's own message box needs:
#   none  only the built-in cursor font, as on a fresh machine without xfonts-base;
#   core  DejaVu Sans as a scalable core font (made in ./core-fonts), as on a desktop
#         (our error box must look and behave the same on both);
#   empty the server's default font path, whatever this machine has installed.
start_xvfb() {
  local fdfile fonts=()
  case "${1:-}" in
    none) fonts=(-fp built-ins) ;;
    core)
      mkdir -p core-fonts
      ln -sf /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf core-fonts/
      printf '%s\n' 2 \
        'DejaVuSans.ttf -misc-dejavu sans-medium-r-normal--0-0-0-0-p-0-iso10646-1' \
        'DejaVuSans.ttf -misc-dejavu sans-medium-r-normal--0-0-0-0-p-0-iso8859-1' >core-fonts/fonts.dir
      fonts=(-fp "$PWD/core-fonts,built-ins") ;;
  esac
  fdfile=$(mktemp)
  # XVFB_DISPLAYS=FIRST-LAST keeps the server to those display numbers (say,
  # to run beside other servers that pick theirs from a fixed list): the first
  # free one is taken, the next tried if another server takes it first.
  local first last n
  if [[ "${XVFB_DISPLAYS:-}" =~ ^([0-9]+)-([0-9]+)$ ]]; then
    first=${BASH_REMATCH[1]} last=${BASH_REMATCH[2]}
  elif [ -n "${XVFB_DISPLAYS:-}" ]; then
    echo "FAIL: XVFB_DISPLAYS is '$XVFB_DISPLAYS', not FIRST-LAST (say 100-199)" >&2; exit 1
  fi
  for n in $(if [ -n "${first:-}" ]; then seq "$first" "$last"; else echo any; fi); do
    [ "$n" != any ] && [ -e "/tmp/.X$n-lock" ] && continue
    # With a number, -displayfd still writes it once the server is ready.
    Xvfb $([ "$n" != any ] && echo ":$n") -displayfd 3 -noreset -screen 0 "${XVFB_SCREEN:-2560x1440x24}" \
      -nolisten tcp "${fonts[@]}" 3>"$fdfile" >/dev/null 2>&1 &
    xvfb=$!
    for _ in $(seq 100); do [ -s "$fdfile" ] && break; kill -0 "$xvfb" 2>/dev/null || break; sleep 0.1; done
    [ -s "$fdfile" ] && break
  done
  [ -s "$fdfile" ] || { echo "FAIL: Xvfb did not start${first:+ on any display from $first to $last}" >&2; exit 1; }
  export DISPLAY=:$(head -n1 "$fdfile")
  rm -f "$fdfile"
  for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
}

# Top-level windows titled Corvane that are on the screen (a closed error box
# stays as a hidden window until the game ends), one "id WxH" a line. The
# title of SDL's own message box is a UTF-8 property that xdotool's name search
# misses; xwininfo lists it.
corvane_windows() {
  local id size
  all_corvane_windows | while read -r id size; do
      if xwininfo -id "$id" 2>/dev/null | grep -q IsViewable; then echo "$id $size"; fi
    done
}

# Every window titled Corvane, shown or not.
all_corvane_windows() {
  xwininfo -root -children 2>/dev/null |
    awk '$2 == "\"Corvane\":" { for (i = 3; i <= NF; i++) if ($i ~ /^[0-9]+x[0-9]+\+/) { split($i, g, "+"); print $1, g[1] } }'
}

# The game window is the 600x600 one, shown or not yet (it is hidden while an
# error box from its creation is open); an error box is any other on the screen.
game_window_id() { all_corvane_windows | awk '$2 == "600x600" { print $1; exit }'; }
error_box() { corvane_windows | awk '$2 != "600x600" { print $1; exit }'; }
error_box_shown() { [ -n "$(error_box)" ]; }
no_error_box() { [ -z "$(error_box)" ]; }

# Whose error box a window is: "ours" (a window of the game, with its class) or
# "SDL's" (SDL's own box, drawn by a child process with no class).
box_kind() {
  if xprop -id "$1" WM_CLASS 2>/dev/null | grep -q '"io.github.corvane.Corvane"'; then echo ours; else echo "SDL's"; fi
}

# Prints the text an error box shows, as OCR reads it from a screenshot, on one line.
read_box() {
  import -silent -window "$1" "$2" 2>/dev/null || return 1
  # Black on white, four times the size: what OCR reads best.
  local negate=()
  [ "$(convert "$2" -colorspace gray -format '%[fx:mean < 0.5]' info:)" = 1 ] && negate=(-negate)
  convert "$2" -colorspace gray "${negate[@]}" -resize 400% -threshold 60% "$2.big.png"
  OMP_THREAD_LIMIT=1 tesseract "$2.big.png" - 2>/dev/null | tr -s ' \n' '  '
}

# Prints the id of the game window, waiting up to 10 s; empty if none.
wait_game_window() {
  local win=""
  for _ in $(seq 100); do
    win=$(game_window_id)
    [ -n "$win" ] && break
    sleep 0.1
  done
  echo "$win"
}

# The common start of a window test: a fresh work folder to run in, fail(), and
# a private X server (FONTS as for start_xvfb). The game's pid goes in `pid`; on
# exit the game is stopped before its display, after the test's own on_exit if
# it has one.
# start_game COMMAND...: starts the game with its output in game.out; sets pid
# and win (the game window's id), and fails when no game window appears.
start_game() {
  "$@" >game.out 2>&1 &
  pid=$!
  win=$(wait_game_window)
  [ -n "$win" ] || fail "no window titled Corvane appeared; the game said: $(cat game.out)"
}

begin_window_test() {
  rm -rf "$1" && mkdir -p "$1" && cd "$1"
  fail() { echo "FAIL: $*" >&2; exit 1; }
  start_xvfb "${2:-}"
  trap '[ -n "${pid:-}" ] && kill -9 "$pid" 2>/dev/null; ! declare -F on_exit >/dev/null || on_exit; kill "$xvfb" 2>/dev/null || true' EXIT
}
