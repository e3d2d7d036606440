# Sourced by tools/windows/deps.sh and tools/web/deps.sh: the source packages
# both builds use, the cache folder and its lock, and a private apt that fetches
# the packages and checks them against their .dsc. The caller sets `flavour`
# (the cache folder's prefix) and may set recipe_files (more files the result
# depends on) before sourcing; afterwards it has $prefix (the
# result), $work (scratch, removed at the end), `unpack` and `deps_done`.

# The Debian versions of the same upstream releases the Linux build links.
# In build order: SDL2_mixer needs mpg123, HarfBuzz FreeType, SDL2_ttf both.
PACKAGES="mpg123=1.31.2-1+deb12u1
freetype=2.12.1+dfsg-5+deb12u4
harfbuzz=6.0.0+dfsg-3
libsdl2=2.26.5+dfsg-1
libsdl2-mixer=2.6.2+dfsg-2
libsdl2-ttf=2.20.1+dfsg-2"

jobs=${JOBS:-2}

root=${CORVANE_DEPS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/corvane}
mkdir -p "$root"
# The key covers what decides the result: the versions and the recipe, that is
# the caller, this file and the caller's patches (recipe_files). Changing any
# builds a fresh folder beside the old.
key=$(cat "$0" "$(dirname "$0")/../debian_sources.sh" ${recipe_files:-} | sha256sum | cut -c1-12)
prefix=$root/$flavour-deps-$key

if [ -f "$prefix/.complete" ]; then
    echo "$prefix"
    exit 0
fi

# One build at a time per cache: a second caller waits, then finds it done.
exec 9>"$root/.$flavour-deps.lock"
flock 9
if [ -f "$prefix/.complete" ]; then
    echo "$prefix"
    exit 0
fi

say() { echo "deps: $*" >&2; }
started=$(date +%s)
# An interrupted build resumes: the sources fetched and each library built
# are marked in the work folder, which is removed once all are done.
work=$root/$flavour-deps-work-$key
mkdir -p "$work/apt/lists/partial" "$work/apt/cache/archives/partial" "$work/apt/state" \
         "$work/src" "$prefix"
touch "$work/apt/status"

# A private apt: its own sources, lists, cache and state; Debian's keyring
# checks the archive's signature over the index that carries the .dsc hashes.
cat >"$work/apt/sources.list" <<SOURCES
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm main
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian-security bookworm-security main
SOURCES
cat >"$work/apt/apt.conf" <<CONF
Dir::Etc::SourceList "$work/apt/sources.list";
Dir::Etc::SourceParts "$work/apt/none";
Dir::State "$work/apt/state";
Dir::State::Lists "$work/apt/lists";
Dir::State::status "$work/apt/status";
Dir::Cache "$work/apt/cache";
APT::Sandbox::User "$(id -un)";
CONF
export APT_CONFIG="$work/apt/apt.conf"
cd "$work/src"
if [ ! -f "$work/fetched" ]; then
    say "fetching the source packages"
    apt-get -q update >&2
    for p in $PACKAGES; do
        # An upstream signature file (.asc) missing from the mirror fails the
        # download without harming the rest; the checksums below decide.
        apt-get -q source --download-only "$p" >&2 || true
    done
    touch "$work/fetched"
fi

# Every file a .dsc lists must be here and match its SHA-256, except upstream
# signature files, which we do not use. Then unpack as dpkg-source would:
# the orig tarball, its components in folders of their names, debian/, patches.
unpack() { # name version -> folder
    dsc=$1_$(echo "$2" | sed 's/^[0-9]*://').dsc
    [ -f "$dsc" ] || { say "missing $dsc"; exit 1; }
    sed -n '/^Checksums-Sha256:/,/^[^ ]/{/^ /p}' "$dsc" | while read -r sum size file; do
        case $file in *.asc) [ -f "$file" ] || continue ;; esac
        [ -f "$file" ] || { say "missing $file listed in $dsc"; exit 1; }
        echo "$sum  $file" | sha256sum -c --quiet - >&2 || { say "checksum mismatch: $file"; exit 1; }
        [ "$(stat -c %s "$file")" = "$size" ] || { say "size mismatch: $file"; exit 1; }
    done || exit 1
    dir=$1
    rm -rf "$dir" && mkdir "$dir"
    for f in $(sed -n '/^Checksums-Sha256:/,/^[^ ]/{/^ /p}' "$dsc" | awk '{print $3}'); do
        case $f in
        *.asc) ;;
        *.orig.tar.*) tar xf "$f" -C "$dir" --strip-components=1 ;;
        *.orig-*.tar.*)
            comp=$(echo "$f" | sed 's/.*\.orig-\([^.]*\)\.tar\..*/\1/')
            mkdir -p "$dir/$comp" && tar xf "$f" -C "$dir/$comp" --strip-components=1 ;;
        *.debian.tar.*) tar xf "$f" -C "$dir" ;;
        esac
    done
    if [ -f "$dir/debian/patches/series" ]; then
        sed 's/#.*//' "$dir/debian/patches/series" | while read -r patch _; do
            [ -n "$patch" ] || continue
            patch -s -d "$dir" -p1 <"$dir/debian/patches/$patch" >&2
        done || exit 1
    fi
    echo "$dir"
}

# After the last library: the folder is marked complete and the scratch goes.
deps_done() {
    echo "$PACKAGES" >"$prefix/VERSIONS"
    echo "built in $(( $(date +%s) - started )) s" >"$prefix/BUILD-TIME"
    touch "$prefix/.complete"
    rm -rf "$work"
    say "done in $(( $(date +%s) - started )) s: $prefix"
    echo "$prefix"
}
