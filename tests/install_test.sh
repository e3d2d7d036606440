#!/usr/bin/env bash
# The installed game: `cmake --install` into a prefix and under DESTDIR lays out
# exactly the expected files; the desktop entry, the metainfo and the manual
# pages pass their validators and name each other and the icons consistently;
# the icons are the sizes they claim; the installed programs run, and their
# --help lists the same options as their manual pages.
set -euo pipefail
build=$1
work=$2
version=$3
id=io.github.corvane.Corvane
rm -rf "$work" && mkdir -p "$work"
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$work/prefix" >/dev/null
DESTDIR="$work/dest" cmake --install "$build" --prefix /usr >/dev/null
[ -x "$work/dest/usr/bin/corvane" ] || fail "DESTDIR was not honoured"

expected="bin/corvane
bin/corvane-sim
libexec/corvane/corvane
share/applications/$id.desktop
share/doc/corvane/changelog.gz
share/doc/corvane/copyright
share/icons/hicolor/128x128/apps/$id.png
share/icons/hicolor/16x16/apps/$id.png
share/icons/hicolor/256x256/apps/$id.png
share/icons/hicolor/32x32/apps/$id.png
share/icons/hicolor/48x48/apps/$id.png
share/icons/hicolor/64x64/apps/$id.png
share/man/man6/corvane-sim.6.gz
share/man/man6/corvane.6.gz
share/metainfo/$id.metainfo.xml"
for root in "$work/prefix" "$work/dest/usr"; do
  got=$(cd "$root" && find . -type f -printf '%P\n' | LC_ALL=C sort)
  [ "$got" = "$(LC_ALL=C sort <<<"$expected")" ] || fail "installed under $root:
$got
expected:
$expected"
done

p=$work/prefix
desktop=$p/share/applications/$id.desktop
metainfo=$p/share/metainfo/$id.metainfo.xml
desktop-file-validate "$desktop" || fail "desktop-file-validate rejects the desktop entry"
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli rejects the metainfo"

# The entry's icon is the one installed; the metainfo launches this entry and
# provides the installed programs.
grep -qx "Icon=$id" "$desktop" || fail "the desktop entry does not name the icon $id"
grep -qx 'Categories=Game;ArcadeGame;' "$desktop" || fail "the desktop entry's categories are not Game;ArcadeGame;"
grep -qx "StartupWMClass=$id" "$desktop" || fail "the desktop entry does not name the window class $id"
grep -q "<id>$id</id>" "$metainfo" || fail "the metainfo's id is not $id"
grep -q "<project_license>Zlib</project_license>" "$metainfo" || fail "the metainfo does not give the licence"
grep -qx "License: Zlib" "$p/share/doc/corvane/copyright" || fail "the copyright file does not give the licence"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
  fail "the metainfo does not launch $id.desktop"
for bin in $(sed -n 's|.*<binary>\(.*\)</binary>.*|\1|p' "$metainfo"); do
  [ -x "$p/bin/$bin" ] || fail "the metainfo provides $bin, which is not installed"
done
grep -q "<release version=\"$version\" date=\"[0-9-]*\"" "$metainfo" ||
  fail "the metainfo has no dated release $version"

# Each icon is a PNG with transparency of the size its folder claims.
for size in 16 32 48 64 128 256; do
  icon=$p/share/icons/hicolor/${size}x${size}/apps/$id.png
  got=$(identify -format '%m %wx%h %[channels]' "$icon")
  [ "$got" = "PNG ${size}x${size} srgba" ] || fail "$icon is \"$got\", not a ${size}x${size} PNG with alpha"
done

# mandoc reports warnings and errors (not style hints such as a cross-reference
# to a page that is not installed yet).
for page in "$p"/share/man/man6/*.6.gz; do
  # The footer names the system the page belongs to, not "BSD".
  footer=$(mandoc -Tascii "$page" | tail -n 1)
  [[ "$footer" == "Corvane $version "* ]] || fail "$page's footer is \"$footer\", not Corvane $version"
  out=$(mandoc -Tlint -W warning "$page" 2>&1) || fail "mandoc -Tlint: $out"
  [ -z "$out" ] || fail "mandoc -Tlint: $out"
done

# The installed programs run, and each option in --help has its entry in the
# manual page and the other way round.
for prog in corvane corvane-sim; do
  got=$("$p/bin/$prog" --version)
  [ "$got" = "$prog $version" ] || fail "installed $prog --version says \"$got\""
  # Either text may show the other program with its own options ("corvane-sim --summary").
  other=$([ "$prog" = corvane ] && echo corvane-sim || echo corvane)
  help=$("$p/bin/$prog" --help | sed "s/$other --[a-z-]*//g" | grep -oE -- '--[a-z][a-z-]*' | LC_ALL=C sort -u)
  man=$(mandoc -Tascii "$p/share/man/man6/$prog.6.gz" | sed -e "s/.\x08//g" -e "s/$other --[a-z-]*//g" |
    grep -oE -- '--[a-z][a-z-]*' | LC_ALL=C sort -u)
  [ "$help" = "$man" ] || fail "$prog: options in --help and in the manual page differ:
$(diff <(echo "$help") <(echo "$man"))"
done
echo "install test passed"
