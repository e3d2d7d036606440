#!/bin/sh
# Builds the Windows libraries Corvane links (SDL2, SDL2_mixer with mpg123,
# SDL2_ttf with FreeType and HarfBuzz) from Debian bookworm's source packages,
# with Debian's MinGW-w64, into a cache folder keyed by the versions and this
# recipe, and prints that folder. A second run finds it and builds nothing.
#
#   tools/windows/deps.sh
#
# CORVANE_DEPS_CACHE overrides the cache root (default
# ${XDG_CACHE_HOME:-$HOME/.cache}/corvane). The system's apt configuration is
# not touched: the deb-src entry lives in a private one under the cache root.
set -eu

# The Debian versions of the same upstream releases the Linux build links.
# In build order: SDL2_mixer needs mpg123, HarfBuzz FreeType, SDL2_ttf both.
PACKAGES="mpg123=1.31.2-1+deb12u1
freetype=2.12.1+dfsg-5+deb12u4
harfbuzz=6.0.0+dfsg-3
libsdl2=2.26.5+dfsg-1
libsdl2-mixer=2.6.2+dfsg-2
libsdl2-ttf=2.20.1+dfsg-2"

triple=x86_64-w64-mingw32
jobs=${JOBS:-2}

root=${CORVANE_DEPS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/corvane}
mkdir -p "$root"
# The key covers what decides the result: the versions and this recipe (the
# libraries' toolchain file is written below). Changing either builds a fresh
# folder beside the old.
key=$(sha256sum <"$0" | cut -c1-12)
prefix=$root/windows-deps-$key

if [ -f "$prefix/.complete" ]; then
    echo "$prefix"
    exit 0
fi

# One build at a time per cache: a second caller waits, then finds it done.
exec 9>"$root/.windows-deps.lock"
flock 9
if [ -f "$prefix/.complete" ]; then
    echo "$prefix"
    exit 0
fi

say() { echo "deps: $*" >&2; }
started=$(date +%s)
# Compilers through ccache where there is one: a rebuild after a change of
# recipe then costs little. The work folder's name carries the key, so paths
# are hashed relative to the cache root.
if command -v ccache >/dev/null; then
    export CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache
    export CCACHE_BASEDIR="$root"
fi
# An interrupted build resumes: the sources fetched and each library built
# are marked in the work folder, which is removed once all are done.
work=$root/windows-deps-work-$key
mkdir -p "$work/apt/lists/partial" "$work/apt/cache/archives/partial" "$work/apt/state" \
         "$work/src" "$prefix"
touch "$work/apt/status"

# A private apt: its own sources, lists, cache and state; Debian's keyring
# checks the archive's signature over the index that carries the .dsc hashes.
cat >"$work/apt/sources.list" <<EOF
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm main
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian-security bookworm-security main
EOF
cat >"$work/apt/apt.conf" <<EOF
Dir::Etc::SourceList "$work/apt/sources.list";
Dir::Etc::SourceParts "$work/apt/none";
Dir::State "$work/apt/state";
Dir::State::Lists "$work/apt/lists";
Dir::State::status "$work/apt/status";
Dir::Cache "$work/apt/cache";
APT::Sandbox::User "$(id -un)";
EOF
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

toolchain=$work/toolchain.cmake
cat >"$toolchain" <<EOF
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER $triple-gcc-posix)
set(CMAKE_CXX_COMPILER $triple-g++-posix)
set(CMAKE_RC_COMPILER $triple-windres)
set(CMAKE_FIND_ROOT_PATH /usr/$triple $prefix)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
EOF
export PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig"
export PKG_CONFIG_PATH=
cmake_lib() { # source-folder options...
    src=$1; shift
    cmake -S "$src" -B "$src/_build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DCMAKE_PREFIX_PATH="$prefix" "$@" >&2
    cmake --build "$src/_build" -j "$jobs" >&2
    cmake --install "$src/_build" >&2
}

for p in $PACKAGES; do
    name=${p%%=*}
    version=${p#*=}
    [ -f "$work/built-$name" ] && continue
    say "building $name $version"
    dir=$(unpack "$name" "$version")
    case $name in
    mpg123)
        # The decoder as a DLL (LGPL), with the same decoder choice as Debian's.
        (cd "$dir" && ./configure --host=$triple --prefix="$prefix" \
             CC=$triple-gcc-posix --enable-shared --disable-static \
             --enable-modules=no --with-default-audio=dummy --with-audio=dummy >&2 &&
         make -j "$jobs" src/libmpg123/libmpg123.la >&2 &&
         make install-libLTLIBRARIES install-includeHEADERS install-nodist_includeHEADERS \
              install-pkgconfigDATA lib_LTLIBRARIES=src/libmpg123/libmpg123.la \
              pkgconfig_DATA=libmpg123.pc >&2) ;;
    freetype)
        # Linked into SDL2_ttf.dll; our fonts are plain TrueType files. Debian's
        # patches (applied above) turn on the same rendering options as on Linux.
        cmake_lib "$dir" -DBUILD_SHARED_LIBS=OFF -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON \
            -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON ;;
    libsdl2)
        cmake_lib "$dir" -DSDL_SHARED=ON -DSDL_STATIC=OFF -DSDL_TEST=OFF ;;
    libsdl2-mixer)
        # MP3 through mpg123 only, linked rather than loaded by name.
        cmake_lib "$dir" -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF \
            -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF \
            -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_WAVE=OFF \
            -DSDL2MIXER_MP3=ON -DSDL2MIXER_MP3_DRMP3=OFF -DSDL2MIXER_MP3_MPG123=ON \
            -DSDL2MIXER_MP3_MPG123_SHARED=OFF ;;
    harfbuzz)
        # Linked into SDL2_ttf.dll (MIT), which shapes text with it as Debian's
        # does, so labels draw the same glyphs at the same places. FreeType
        # through hb-ft, as SDL2_ttf asks; FT_Get_Transform is found by Debian's
        # meson build but not looked for by this CMake one.
        cmake_lib "$dir" -DBUILD_SHARED_LIBS=OFF -DHB_HAVE_FREETYPE=ON -DHB_BUILD_SUBSET=OFF \
            -DCMAKE_CXX_FLAGS=-DHAVE_FT_GET_TRANSFORM=1 ;;
    libsdl2-ttf)
        # HarfBuzz's bit counts call into libgcc: linked in, not one more DLL.
        cmake_lib "$dir" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_HARFBUZZ=ON \
            -DCMAKE_SHARED_LINKER_FLAGS=-static-libgcc ;;
    esac
    # The licence texts travel with the zip and the installer.
    mkdir -p "$prefix/licenses/$name"
    cp "$dir/debian/copyright" "$prefix/licenses/$name/copyright"
    touch "$work/built-$name"
done

echo "$PACKAGES" >"$prefix/VERSIONS"
echo "built in $(( $(date +%s) - started )) s" >"$prefix/BUILD-TIME"
touch "$prefix/.complete"
rm -rf "$work"
say "done in $(( $(date +%s) - started )) s: $prefix"
echo "$prefix"
