# Sourced by the Windows tests: Wine with its own prefix, quiet, and without
# the Mono and Gecko installers, which would ask for a download.
# WINE_PREFIX_DIR: the prefix shared by the Windows tests (made by prefix_setup.sh).
export WINEPREFIX=${WINE_PREFIX_DIR:?WINE_PREFIX_DIR names the Wine prefix}
export WINEARCH=win64
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

# Runs a Windows program with a fresh wineserver for this test, ended on exit.
wine_begin() {
  wineserver -k 2>/dev/null || true
  wineserver -p 60
}
wine_end() { wineserver -k 2>/dev/null || true; }

# The game's client area, where the window puts it: 600 x 600 at 512,131 on
# the screen. Wine draws the frame itself on a server with no window manager,
# so the client area is cut from the screen rather than from the X window.
client_shot() { # FILE
  import -silent -window root -crop 600x600+512+131 +repage "$1" 2>/dev/null
}
pixels_differ() { compare -metric AE "$1" "$2" null: 2>&1 || true; }

# Starts GAME.EXE ARGS... under Wine in the background, its output in game.out;
# sets pid (the wine process, whose status is the game's).
start_wine_game() {
  wine "$@" >game.out 2>&1 &
  pid=$!
}
ended() { ! kill -0 "$pid" 2>/dev/null; }
# Asks the game to close as its close button does: WM_CLOSE to its windows.
close_wine_game() { wine taskkill /im corvane.exe >/dev/null 2>&1; }
