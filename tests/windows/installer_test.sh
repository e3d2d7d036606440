#!/bin/bash
# The installer in the Wine prefix, silently, for the current user and for all
# users: the files of the zip land in the install folder, the Start-menu
# shortcut and the "Apps & features" entry exist, the installed game runs, and
# the uninstaller removes every file and entry it wrote (and nothing else).
#   installer_test.sh SETUP_EXE ZIP WORK_DIR
set -uo pipefail
setup=$1 zip=$2 work=$3
here=$(cd "$(dirname "$0")" && pwd)
. "$here/wine_lib.sh"
[ -f "$setup" ] && [ -f "$zip" ] || { echo "SKIP: the installer or the zip is not built (make windows)"; exit 77; }
rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }
wine_begin
trap wine_end EXIT

unzip -q "$zip" -d unpacked
zipped=$(cd unpacked/* && find . -type f | sort)
winvar() { wine cmd /c echo "%$1%" 2>/dev/null | tr -d '\r'; }
unix() { winepath -u "$1" 2>/dev/null; }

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
  rm -rf "$dir"
  wine "$setup" /S /$mode
  wineserver -w
  [ -d "$dir" ] || { fail "$mode: nothing installed in $dir"; continue; }
  installed=$(cd "$dir" && find . -type f | sort)
  expected=$(printf '%s\n' $zipped ./uninstall.exe | sort)
  [ "$installed" = "$expected" ] || fail "$mode: the installed files differ from the zip's: $(diff <(echo "$expected") <(echo "$installed") | grep '^[<>]' | tr '\n' ' ')"
  [ -f "$menu/Corvane.lnk" ] || fail "$mode: no Start-menu shortcut in $menu"
  wine reg query "$key" /v UninstallString 2>/dev/null | grep -q 'uninstall.exe' || fail "$mode: no uninstall entry under $key"
  version=$(wine "$dir/corvane-sim.exe" --version 2>/dev/null | tr -d '\r')
  [ "$version" = "corvane-sim $(basename "$zip" | sed 's/^corvane-\(.*\)-windows-x64.zip$/\1/')" ] ||
    fail "$mode: the installed corvane-sim.exe says '$version'"

  wine "$dir/uninstall.exe" /S /$mode
  wineserver -w
  [ ! -e "$dir" ] || fail "$mode: the uninstaller left $(cd "$dir" && find . | tr '\n' ' ')"
  [ ! -e "$menu/Corvane.lnk" ] || fail "$mode: the uninstaller left the shortcut"
  ! wine reg query "$key" >/dev/null 2>&1 || fail "$mode: the uninstaller left $key"
done

# A file the user put into the install folder stays, and so does the folder.
wine "$setup" /S
wineserver -w
dir=$(unix "$(winvar LOCALAPPDATA)\\Programs\\Corvane")
echo mine >"$dir/notes.txt"
wine "$dir/uninstall.exe" /S
wineserver -w
[ "$(cd "$dir" 2>/dev/null && find . -mindepth 1)" = "./notes.txt" ] ||
  fail "the uninstaller did not keep exactly the user's own file: $(cd "$dir" 2>/dev/null && find . -mindepth 1 | tr '\n' ' ')"
rm -rf "$dir"

[ $failed = 0 ] && echo "installer test passed: $(du -k "$setup" | cut -f1) KiB installer, $(du -k "$zip" | cut -f1) KiB zip"
exit $failed
