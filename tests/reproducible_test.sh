#!/usr/bin/env bash
# Two builds of the committed HEAD, from clean clones in two folders, give the
# same bytes: corvane.exe, corvane-sim.exe, the zip and the installer (`make
# windows`), the Debian package (`make deb`, which is `make package` without
# lintian) and the web page's files (`make web`). The second build runs later, in a longer folder, with another umask,
# time zone and locale, so a folder, a clock or a mode that reaches an artefact
# shows up as a difference.
# Each build's printed sums are those of its files, and the archives store the
# commit's time for every entry, in byte order of the names.
#
#   reproducible_test.sh SOURCE_DIR VERSION WORK_DIR
#
# It builds HEAD, not uncommitted changes. The Windows libraries come from the
# warm cache of tools/windows/deps.sh, as in any `make windows`.
set -euo pipefail
src=$1
version=$2
work=$3
fail() { echo "FAIL: $*" >&2; exit 1; }

[ -e "$src/.git" ] || { echo "SKIP: $src is not a git checkout"; exit 77; }
for tool in x86_64-w64-mingw32-g++-posix makensis zip zipinfo dpkg-deb emcc; do
  command -v "$tool" >/dev/null || { echo "SKIP: no $tool (make windows, make deb and make web install it)"; exit 77; }
done
commit=$(git -C "$src" rev-parse HEAD)
epoch=$(git -C "$src" log -1 --format=%ct HEAD)
rm -rf "$work" && mkdir -p "$work"
# Each build compiles through a ccache of its own, kept between runs: its
# objects were always compiled in its own folder, never taken from the other's,
# so a warm run costs little and still compares two compilations. No base
# folder: ccache would hand the compiler relative paths, which end up in the
# debug information the .deb's build IDs hash.
unset CCACHE_BASEDIR SOURCE_DATE_EPOCH
caches=$work.ccache

build() { # folder, then VAR=value... for the build's environment
  local dir=$1; shift
  git clone -q "$src" "$dir"
  git -C "$dir" checkout -q --detach "$commit"
  local started=$SECONDS
  (umask "${UMASK:-022}" && env "$@" make -C "$dir" --no-print-directory windows deb web JOBS=2) >"$dir.log" 2>&1 ||
    { tail -n 30 "$dir.log" >&2; fail "the build in $dir failed (log: $dir.log)"; }
  echo "built in $dir in $((SECONDS - started)) s"
}
one=$work/one
two=$work/the-second-folder-with-a-longer-name
build "$one" TZ=UTC LC_ALL=C CCACHE_DIR="$caches/one"
UMASK=077 build "$two" TZ=Pacific/Auckland LC_ALL=C.UTF-8 CCACHE_DIR="$caches/two"

# Every artefact, listed in the sums each build printed and kept.
artefacts="build-windows/corvane.exe
build-windows/corvane-sim.exe
build-windows/corvane-$version-windows-x64.zip
build-windows/corvane-$version-setup.exe
build-package/corvane_${version}_amd64.deb
build-web/site/app.js
build-web/site/corvane.js
build-web/site/corvane.wasm
build-web/site/data/DejaVuSans.ttf
build-web/site/data/DejaVuSansMono-Bold.ttf
build-web/site/data/DejaVuSansMono.ttf
build-web/site/data/Intro.mp3
build-web/site/data/backdrop.bmp.pack
build-web/site/data/boost.bmp.pack
build-web/site/data/dive.bmp.pack
build-web/site/data/explosion.bmp.pack
build-web/site/data/gameover.bmp.pack
build-web/site/data/glide.bmp.pack
build-web/site/data/obstacle.bmp.pack
build-web/site/data/stars1.bmp.pack
build-web/site/data/stars2.bmp.pack
build-web/site/favicon.png
build-web/site/icon-192.png
build-web/site/icon-512.png
build-web/site/index.html
build-web/site/manifest.webmanifest
build-web/site/sw.js"
for dir in "$one" "$two"; do
  for sums in build-windows/SHA256SUMS build-package/SHA256SUMS build-web/SHA256SUMS; do
    (cd "$dir/$(dirname "$sums")" && sha256sum --quiet -c SHA256SUMS) || fail "$dir/$sums is not the sums of its files"
    while read -r line; do
      grep -qxF "$line" "$dir.log" || fail "the build in $dir did not print '$line' of $sums"
    done <"$dir/$sums"
  done
  listed=$(cd "$dir" && sed 's|^[0-9a-f]*  |build-windows/|' build-windows/SHA256SUMS &&
           sed 's|^[0-9a-f]*  |build-package/|' build-package/SHA256SUMS &&
           sed 's|^[0-9a-f]*  |build-web/|' build-web/SHA256SUMS)
  [ "$listed" = "$artefacts" ] || fail "the sums in $dir list
$listed
expected
$artefacts"
done

status=0
for f in $artefacts; do
  if cmp -s "$one/$f" "$two/$f"; then
    echo "same: $(sha256sum <"$one/$f" | cut -c1-64)  $f"
  else
    echo "FAIL: $f differs in $(cmp -l "$one/$f" "$two/$f" 2>/dev/null | wc -l) bytes ($(stat -c %s "$one/$f") and $(stat -c %s "$two/$f") long)" >&2
    case $f in
    *.zip) diff <(TZ=UTC zipinfo -l "$one/$f" | tail -n +2) <(TZ=UTC zipinfo -l "$two/$f" | tail -n +2) >&2 || true ;;
    *.deb) diff <(dpkg-deb -c "$one/$f") <(dpkg-deb -c "$two/$f") >&2 || true ;;
    esac
    status=1
  fi
done
[ "$status" = 0 ] || fail "the two builds differ (kept in $work)"

# The stored times are the commit's (the zip's to its 2-second steps, as UTC),
# the entries in byte order.
zip=$one/build-windows/corvane-$version-windows-x64.zip
names=$(zipinfo -1 "$zip")
[ "$names" = "$(LC_ALL=C sort <<<"$names")" ] || fail "the zip's entries are not in byte order:
$names"
stamps=$(TZ=UTC zipinfo -T -s "$zip" | awk '$7 ~ /^[0-9]+\.[0-9]+$/ { print $7 }')
[ "$(wc -l <<<"$stamps")" = "$(wc -l <<<"$names")" ] || fail "zipinfo shows no time for some entries"
for stamp in $(sort -u <<<"$stamps"); do
  t=$(date -u -d "${stamp:0:8} ${stamp:9:2}:${stamp:11:2}:${stamp:13:2}" +%s)
  [ $((t - epoch)) -ge -1 ] && [ $((t - epoch)) -le 1 ] ||
    fail "a zip entry's time is $stamp (UTC), not the commit's $(date -u -d "@$epoch" +%Y%m%d.%H%M%S)"
done
deb=$one/build-package/corvane_${version}_amd64.deb
times=$(dpkg-deb --fsys-tarfile "$deb" | tar -t -v --full-time --utc | awk '{ print $4 " " $5 }' | sort -u)
[ "$times" = "$(date -u -d "@$epoch" '+%F %T')" ] || fail "the .deb's files carry the times $times, not the commit's"

rm -rf "$one" "$two"
echo "reproducible test passed: $(wc -w <<<"$artefacts") artefacts the same in both builds"
