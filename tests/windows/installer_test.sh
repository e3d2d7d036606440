#!/bin/bash
# The installer in a Wine prefix of its own, silently, for the current user and
# for all users: the files of the zip land in the install folder, the
# Start-menu shortcut (starting the game with --runtime-dir --scale auto) and the "Apps &
# features" entry exist, the installed simulator runs, and the uninstaller
# removes every file and entry it wrote (and nothing else), the game's own
# %LOCALAPPDATA%\Corvane when empty, its own temporary
# copy at the next start of Windows.
#   installer_test.sh SETUP_EXE ZIP WORK_DIR
set -uo pipefail
setup=$1 zip=$2 work=$3
here=$(cd "$(dirname "$0")" && pwd)
[ -f "$setup" ] && [ -f "$zip" ] || { echo "SKIP: the installer or the zip is not built (make windows)"; exit 77; }
setup=$(realpath "$setup") zip=$(realpath "$zip")
rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }

# A scratch prefix: what the installer writes never reaches the other tests'.
# No display: a silent install shows nothing.
unset DISPLAY WAYLAND_DISPLAY
export WINE_PREFIX_DIR=$work/prefix
"$here/prefix_setup.sh" "$WINE_PREFIX_DIR" || exit 1
. "$here/wine_lib.sh"
wine_begin
trap wine_end EXIT

unzip -q "$zip" -d unpacked
zipped=$(cd unpacked/* && find . -type f | sort)
# The zip's README names every key and option a player has.
for word in Space P M F11 Esc --scale --fullscreen --mute --record --replay --autopilot --runtime-dir gamepad click; do
  grep -qw -- "$word" unpacked/*/README.txt || fail "the zip's README.txt does not name $word"
done
winvar() { wine cmd /c echo "%$1%" 2>/dev/null | tr -d '\r'; }
unix() { winepath -u "$1" 2>/dev/null; }
temp=$(unix "$(winvar TEMP)")

# An NSIS uninstaller copies itself to a temporary folder, starts the copy and
# ends at once; the copy does the work, so it is the copy to wait for.
uninstaller_copies() { wine_pids '~nsu[^ ]*\.tmp.Un\.exe'; }
uninstall() {
  wine "$@" || fail "the uninstaller $* failed to start"
  poll_until 120 eval '[ -z "$(uninstaller_copies)" ]' || fail "the uninstaller's copy still runs after 120 s"
}

for mode in CurrentUser AllUsers; do
  if [ $mode = CurrentUser ]; then
    dir=$(unix "$(winvar LOCALAPPDATA)\\Programs\\Corvane")
    menu=$(unix "$(winvar APPDATA)\\Microsoft\\Windows\\Start Menu\\Programs")
    hive=HKCU
  else
    dir=$(unix "$(winvar ProgramW6432)\\Corvane")
    menu=$(unix "$(winvar ProgramData)\\Microsoft\\Windows\\Start Menu\\Programs")
    hive=HKLM
  fi
  key="$hive\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Corvane"
  # The installer itself runs to its end before wine returns.
  wine "$setup" /S /$mode || fail "$mode: the installer exited with status $?"
  [ -d "$dir" ] || { fail "$mode: nothing installed in $dir"; continue; }
  installed=$(cd "$dir" && find . -type f | sort)
  expected=$(printf '%s\n' $zipped ./uninstall.exe | sort)
  [ "$installed" = "$expected" ] || fail "$mode: the installed files differ from the zip's: $(diff <(echo "$expected") <(echo "$installed") | grep '^[<>]' | tr '\n' ' ')"
  for f in $zipped; do
    cmp -s "$dir/$f" unpacked/*/"$f" || fail "$mode: the installed $f is not the zip's"
  done
  [ -f "$menu/Corvane.lnk" ] || fail "$mode: no Start-menu shortcut in $menu"
  # A .lnk keeps its target and arguments as UTF-16 text.
  link=$(strings -el "$menu/Corvane.lnk")
  grep -q 'Corvane\\corvane\.exe$' <<<"$link" && grep -q -- '^--runtime-dir --scale auto$' <<<"$link" ||
    fail "$mode: the shortcut does not start corvane.exe with --runtime-dir --scale auto: $(tr '\n' ' ' <<<"$link")"
  entry=$(wine reg query "$key" 2>/dev/null | tr -d '\r')
  grep -q 'DisplayName.*Corvane' <<<"$entry" && grep -q 'UninstallString.*uninstall.exe' <<<"$entry" ||
    fail "$mode: no \"Apps & features\" entry under $key: $entry"
  version=$(wine "$dir/corvane-sim.exe" --version 2>/dev/null | tr -d '\r')
  [ "$version" = "corvane-sim $(basename "$zip" | sed 's/^corvane-\(.*\)-windows-x64.zip$/\1/')" ] ||
    fail "$mode: the installed corvane-sim.exe says '$version'"

  # The folder the game made for its music file, left empty when it closed.
  runtime=$(unix "$(winvar LOCALAPPDATA)\\Corvane")
  mkdir -p "$runtime"
  uninstall "$dir/uninstall.exe" /S /$mode
  [ ! -e "$runtime" ] || fail "$mode: the uninstaller left an empty $runtime"
  [ ! -e "$dir" ] || fail "$mode: the uninstaller left $(cd "$dir" && find . | tr '\n' ' ')"
  [ ! -e "$menu/Corvane.lnk" ] || fail "$mode: the uninstaller left the shortcut"
  ! wine reg query "$key" >/dev/null 2>&1 || fail "$mode: the uninstaller left $key"
done

# A file the user put into the install folder stays, and so does the folder.
wine "$setup" /S || fail "the installer exited with status $?"
dir=$(unix "$(winvar LOCALAPPDATA)\\Programs\\Corvane")
echo mine >"$dir/notes.txt"
uninstall "$dir/uninstall.exe" /S
[ "$(cd "$dir" 2>/dev/null && find . -mindepth 1)" = "./notes.txt" ] ||
  fail "the uninstaller did not keep exactly the user's own file: $(cd "$dir" 2>/dev/null && find . -mindepth 1 | tr '\n' ' ')"

# The uninstaller's temporary copies cannot delete themselves while they run;
# Windows removes them when it next starts, as it does here.
wineboot --restart >/dev/null 2>&1 || fail "wineboot --restart failed"
leftovers=$(find "$temp" -mindepth 1 -name '~nsu*' 2>/dev/null)
[ -z "$leftovers" ] || fail "the uninstaller's copies outlived a restart: $leftovers"

[ $failed = 0 ] && echo "installer test passed: $(du -k "$setup" | cut -f1) KiB installer, $(du -k "$zip" | cut -f1) KiB zip"
exit $failed
