#!/usr/bin/env bash
# The `corvane` command runs the game from exactly one place, fixed when it is
# built: the build tree's below its own folder, the installed one in libexec
# beside bin/. Never from the folder above a build tree, which anyone sharing
# that folder could fill. An ignored close signal stays ignored through it.
set -euo pipefail
built=$1
installed=$2
work=$3
rm -rf "$work" && mkdir -p "$work" && cd "$work"
fail() { echo "FAIL: $*" >&2; exit 1; }

# plant PATH WORD: a stand-in for the game that says WORD and what it ignores.
plant() {
  mkdir -p "$(dirname "$1")"
  printf '#!/bin/sh\necho %s\ngrep ^SigIgn: /proc/self/status\n' "$2" >"$1"
  chmod +x "$1"
}

# A build tree in a shared folder: a program planted above it is never run.
mkdir -p shared/build
cp "$built" shared/build/corvane
plant shared/libexec/corvane/corvane planted
status=0
out=$(shared/build/corvane 2>&1) || status=$?
[[ "$out" != *planted* ]] || fail "the build tree's command ran the program planted above it"
[ "$status" = 1 ] && [[ "$out" == "corvane: cannot start the game $work/shared/build/libexec/corvane/corvane: No such file or directory" ]] ||
  fail "with no game in the build tree: status $status: $out"
# A folder whose name would drive the terminal is named quoted.
mkdir -p $'odd\e[2J'
cp "$built" $'odd\e[2J/corvane'
status=0
out=$($'odd\e[2J/corvane' 2>&1) || status=$?
[ "$status" = 1 ] && [[ "$out" == "corvane: cannot start the game '$work/odd\x1b[2J/libexec/corvane/corvane': No such file or directory" ]] ||
  fail "with no game in a folder of an odd name: status $status: $(printf '%q' "$out")"
plant shared/build/libexec/corvane/corvane ours
[ "$(shared/build/corvane | head -n1)" = ours ] || fail "the build tree's command did not run its own game"

# Installed: libexec beside bin/, and nothing below bin/.
mkdir -p usr/bin
cp "$installed" usr/bin/corvane
plant usr/bin/libexec/corvane/corvane below
plant usr/libexec/corvane/corvane installed
[ "$(usr/bin/corvane | head -n1)" = installed ] || fail "the installed command did not run libexec/corvane/corvane beside bin/"

# SIGHUP ignored (nohup) reaches the game still ignored (bit 1 of the mask).
mask=$(nohup usr/bin/corvane 2>/dev/null | sed -n 's/^SigIgn:\s*//p')
(((16#$mask & 1) == 1)) || fail "SIGHUP ignored at start is not ignored in the game (SigIgn $mask)"
echo "launcher test passed"
