#!/bin/sh
# Builds the WebAssembly libraries Corvane links in the browser (SDL2,
# SDL2_mixer with mpg123, SDL2_ttf with FreeType and HarfBuzz) from Debian
# bookworm's source packages, with Debian's Emscripten, into a cache folder
# keyed by the versions and this recipe, and prints that folder. A second run
# finds it and builds nothing.
#
#   tools/web/deps.sh
#
# CORVANE_DEPS_CACHE overrides the cache root (default
# ${XDG_CACHE_HOME:-$HOME/.cache}/corvane). The sources are fetched and checked
# as for the Windows build (tools/debian_sources.sh). Everything is static:
# the browser gets one corvane.wasm.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
flavour=web
blend_patch=$here/sdl-alpha-blend.patch
recipe_files=$blend_patch
. "$(dirname "$0")/../debian_sources.sh"

# Debian's emcc runs its optimiser under node, which needs acorn from here.
export NODE_PATH=/usr/share/nodejs
# clang through ccache where there is one, paths hashed relative to the root.
if command -v ccache >/dev/null; then
    export EM_COMPILER_WRAPPER=ccache CCACHE_BASEDIR="$root"
fi
# Everything small, and as bitcode, so the game's link (-flto) drops what no
# call reaches across the libraries too. The MP3 decoder alone stays fast: it
# runs all the time the music plays.
cflags="-Oz -fwasm-exceptions -flto"
decoder_cflags="-O2 -fwasm-exceptions -flto"
mkdir -p "$prefix/lib" "$prefix/include/SDL2" "$prefix/include/harfbuzz"

# Compiles the C or C++ files named on standard input, $jobs at a time, into
# objects beside them, and archives them as lib/$1. The rest are flags.
compile_into() { # library flags... < sources
    lib=$1; shift
    list=$(cat)
    echo "$list" | xargs -P "$jobs" -I{} sh -c 'case {} in *.cc) c=em++ ;; *) c=emcc ;; esac
        exec $c -c "$@" -w -o {}.o {}' sh "$@"
    rm -f "$prefix/lib/$lib"
    echo "$list" | sed 's/$/.o/' | xargs emar rcs "$prefix/lib/$lib"
}

for p in $PACKAGES; do
    name=${p%%=*}
    version=${p#*=}
    [ -f "$work/built-$name" ] && continue
    say "building $name $version"
    dir=$(unpack "$name" "$version")
    case $name in
    mpg123)
        # Only the library, static, with the portable floating-point decoder.
        (cd "$dir" && emconfigure ./configure --host=wasm32-unknown-linux --with-cpu=generic_fpu \
             --prefix="$prefix" --enable-static --disable-shared --enable-modules=no \
             --with-default-audio=dummy --with-audio=dummy CFLAGS="$decoder_cflags" >&2 &&
         emmake make -j "$jobs" src/libmpg123/libmpg123.la >&2 &&
         emmake make install-libLTLIBRARIES install-includeHEADERS install-nodist_includeHEADERS \
              lib_LTLIBRARIES=src/libmpg123/libmpg123.la >&2) ;;
    freetype)
        # The same options as the Windows build: our faces are plain TrueType.
        # The page links only the modules those need (the TrueType driver, its
        # tables, the light hinting's autofitter, the renderers).
        cat >"$dir/include/freetype/config/ftmodule.h" <<'MODULES'
FT_USE_MODULE( FT_Module_Class, autofit_module_class )
FT_USE_MODULE( FT_Driver_ClassRec, tt_driver_class )
FT_USE_MODULE( FT_Module_Class, psnames_module_class )
FT_USE_MODULE( FT_Module_Class, sfnt_module_class )
FT_USE_MODULE( FT_Renderer_Class, ft_raster1_renderer_class )
FT_USE_MODULE( FT_Renderer_Class, ft_smooth_renderer_class )
MODULES
        emcmake cmake -S "$dir" -B "$dir/_build" -DCMAKE_BUILD_TYPE=Release \
            -DCMAKE_C_FLAGS_RELEASE="-DNDEBUG $cflags" -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF -DFT_DISABLE_ZLIB=ON \
            -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON \
            -DFT_DISABLE_BROTLI=ON >&2
        cmake --build "$dir/_build" -j "$jobs" >&2
        cmake --install "$dir/_build" >&2 ;;
    harfbuzz)
        # The whole library is one unit; FreeType's functions as the Windows
        # build finds them. No threads in the page, hence HB_NO_MT. What
        # TrueType text in the labels never reaches is left out (a part of
        # HarfBuzz's own lean configuration): CFF outlines, colour and bitmap
        # glyphs, maths, drawing, the buffer's debugging, Apple's layout tables
        # and font variations (DejaVu has neither).
        echo "$dir/src/harfbuzz.cc" | compile_into libharfbuzz.a $cflags -DHB_NO_MT -DHB_NO_AAT -DHB_NO_VAR \
            -DHB_NO_CFF -DHB_NO_COLOR -DHB_NO_BITMAP -DHB_NO_MATH -DHB_NO_META -DHB_NO_DRAW \
            -DHB_NO_BUFFER_SERIALIZE -DHB_NO_BUFFER_MESSAGE -DHB_NO_BUFFER_VERIFY -DHB_NO_OT_FONT_GLYPH_NAMES \
            -DHAVE_FREETYPE=1 -DHAVE_FT_GET_TRANSFORM=1 -DHAVE_FT_GET_VAR_BLEND_COORDINATES=1 \
            -DHAVE_FT_SET_VAR_BLEND_COORDINATES=1 -DHAVE_FT_DONE_MM_VAR=1 \
            -I"$prefix/include/freetype2"
        cp "$dir"/src/hb*.h "$prefix/include/harfbuzz/" ;;
    libsdl2)
        # SDL's own configure links every probe through node and takes most of
        # an hour under emcc; its SDL_config.h picks the Emscripten settings
        # anyway, so the sources are compiled directly, as Emscripten's own
        # port does. Platform folders other than the browser's are left out.
        patch -s -d "$dir" -p1 <"$blend_patch"
        # SDL's own converter (UTF-8, UCS-2 and 4, Latin-1, ASCII) rather than
        # the C library's iconv, whose tables of Asian charsets it would bring.
        sed -i 's|^#define HAVE_ICONV 1|/* no iconv */|' "$dir/include/SDL_config_emscripten.h"
        (cd "$dir/src" && ls ./*.c atomic/*.c audio/*.c audio/emscripten/*.c audio/disk/*.c \
            audio/dummy/*.c cpuinfo/*.c dynapi/*.c events/*.c file/*.c filesystem/emscripten/*.c \
            haptic/*.c haptic/dummy/*.c joystick/*.c joystick/emscripten/*.c joystick/virtual/*.c \
            libm/*.c loadso/dlopen/*.c locale/*.c locale/emscripten/*.c misc/*.c misc/emscripten/*.c \
            power/*.c power/emscripten/*.c render/*.c render/software/*.c render/opengles2/*.c \
            sensor/*.c sensor/dummy/*.c stdlib/*.c thread/*.c thread/generic/*.c timer/*.c \
            timer/unix/*.c video/*.c video/emscripten/*.c video/dummy/*.c video/yuv2rgb/*.c) |
            sed "s|^\./||; s|^|$dir/src/|" | compile_into libSDL2.a $cflags -I"$dir/include"
        cp "$dir"/include/*.h "$prefix/include/SDL2/" ;;
    libsdl2-mixer)
        # MP3 through mpg123 only, so the gapless loop is decoded as on Linux.
        ls "$dir"/src/*.c "$dir"/src/codecs/*.c | compile_into libSDL2_mixer.a $cflags \
            -DMUSIC_MP3_MPG123 -I"$dir/include" -I"$dir/src" -I"$dir/src/codecs" \
            -I"$prefix/include/SDL2" -I"$prefix/include"
        cp "$dir/include/SDL_mixer.h" "$prefix/include/SDL2/" ;;
    libsdl2-ttf)
        # Shaped by HarfBuzz, as Debian builds it.
        echo "$dir/SDL_ttf.c" | compile_into libSDL2_ttf.a $cflags -DTTF_USE_HARFBUZZ=1 \
            -I"$prefix/include/SDL2" -I"$prefix/include/freetype2" -I"$prefix/include/harfbuzz"
        cp "$dir/SDL_ttf.h" "$prefix/include/SDL2/" ;;
    esac
    mkdir -p "$prefix/licenses/$name"
    cp "$dir/debian/copyright" "$prefix/licenses/$name/copyright"
    touch "$work/built-$name"
done

deps_done
