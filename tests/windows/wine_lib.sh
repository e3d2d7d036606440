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
