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
# not touched: the deb-src entry lives in a private one under the cache root
# (tools/debian_sources.sh, shared with the web build).
set -eu

triple=x86_64-w64-mingw32
flavour=windows
# The versions, the cache folder, its lock and the checked sources.
. "$(dirname "$0")/../debian_sources.sh"

# Compilers through ccache where there is one: a rebuild after a change of
# recipe then costs little. The work folder's name carries the key, so paths
# are hashed relative to the cache root.
if command -v ccache >/dev/null; then
    export CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache
    export CCACHE_BASEDIR="$root"
fi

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
# The same DLLs on any machine: no link time in their headers, and no build
# folder (it holds the cache root, under a home folder) in what __FILE__ and
# the assertions embed. Every library's compile and link lines take these.
reproducible_c="-ffile-prefix-map=$work=."
reproducible_ld="-Wl,--no-insert-timestamp"
cmake_lib() { # source-folder options...
    src=$1; shift
    cmake -S "$src" -B "$src/_build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_C_FLAGS="$reproducible_c" \
        -DCMAKE_CXX_FLAGS="$reproducible_c" -DCMAKE_SHARED_LINKER_FLAGS="$reproducible_ld" "$@" >&2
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
             CC=$triple-gcc-posix CFLAGS="-O2 $reproducible_c" LDFLAGS="$reproducible_ld" \
             --enable-shared --disable-static \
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
            -DCMAKE_CXX_FLAGS="$reproducible_c -DHAVE_FT_GET_TRANSFORM=1" ;;
    libsdl2-ttf)
        # HarfBuzz's bit counts call into libgcc: linked in, not one more DLL.
        cmake_lib "$dir" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_HARFBUZZ=ON \
            -DCMAKE_SHARED_LINKER_FLAGS="$reproducible_ld -static-libgcc" ;;
    esac
    # The licence texts travel with the zip and the installer.
    mkdir -p "$prefix/licenses/$name"
    cp "$dir/debian/copyright" "$prefix/licenses/$name/copyright"
    touch "$work/built-$name"
done

deps_done
