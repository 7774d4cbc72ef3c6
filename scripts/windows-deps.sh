#!/usr/bin/env bash
# Builds the third-party libraries of the Windows cross build from Debian's own source packages,
# each into its own prefix in the cache folder, keyed by the source package's version:
#   ${TOLVANE_CACHE:-$HOME/.cache/tolvane}/win64/<package>-<version>/
# A prefix that is already complete is used as it is. Then writes the CMake settings that point the
# cross build at those prefixes (TOLVANE_WIN_DEPS) to the file named by the first argument.
#
# The sources come through a private apt configuration kept in the cache folder: its own sources
# list (deb-src entries for this Debian release's main archive, at the machine's own mirror), its
# own lists and state. The machine's apt configuration is never changed.
set -euo pipefail
source "$(dirname "$0")/common.sh"

settings=${1:?usage: windows-deps.sh <cmake-settings-file>}
win_root=$cache_root/win64
logs=$win_root/logs
mkdir -p "$win_root" "$logs" "$(dirname "$settings")"

# Clones that share the cache build one at a time; the second finds the first one's prefixes.
exec 9> "$win_root/.lock"
flock 9

mingw=x86_64-w64-mingw32
cc=$mingw-gcc-posix
cxx=$mingw-g++-posix
toolchain=$root/cmake/toolchain-mingw64.cmake

# The private apt configuration, run_logged, refresh_lists, source_version and fetch_source.
apt_root=$win_root
source "$root/scripts/debian-source.sh"
source "$root/scripts/curl-recipe.sh"

# ---- one prefix per package ------------------------------------------------------------------

prefixes=()
work=""
trap '[ -z "$work" ] || rm -rf "$work"' EXIT
rm -rf "$win_root"/.work-*  # left by a run that was stopped

# build_package <package> <builder> [<functions it calls>...]: makes $win_root/<package>-<version>
# by calling <builder> <source-dir> <prefix> <log>, unless that prefix is complete and was made the
# same way (its stamp holds the build steps and the compilers that made it), and records it.
build_package() {
  local package=$1 builder=$2 version dest recipe
  shift 2
  version=$(source_version "$package")
  dest=$win_root/$package-$version
  recipe=$(declare -f "$builder" cmake_build "$@"; "$cc" --version | head -n 1; "$cxx" --version | head -n 1)
  if [ ! -f "$dest/.complete" ] || [ "$(cat "$dest/.complete")" != "$recipe" ]; then
    echo "windows-deps: building $package $version"
    local log=$logs/$package-$version.log src
    : > "$log"
    work=$(mktemp -d "$win_root/.work-$package.XXXXXX")
    src=$(fetch_source "$package" "$version" "$work")
    "$builder" "$src" "$work/prefix" "$log"
    echo "$recipe" > "$work/prefix/.complete"
    rm -rf "$dest"
    mv "$work/prefix" "$dest"
    rm -rf "$work"
    work=""
  fi
  prefixes+=("$dest")
  printf -v "prefix_${package//[-.]/_}" '%s' "$dest"
}

# cmake_build <source-dir> <prefix> <log> <cmake args...>: a static cross build, installed.
cmake_build() {
  local src=$1 prefix=$2 log=$3; shift 3
  run_logged "$log" cmake -S "$src" -B "$src/_build" -G Ninja -Wno-dev \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF "$@"
  run_logged "$log" cmake --build "$src/_build" -j "$jobs"
  run_logged "$log" cmake --install "$src/_build"
}

build_zlib() {
  local src=$1 prefix=$2 log=$3
  # Debian's source has no Windows makefile; the library is these files, as zlib's own build has it.
  local files=(adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate
               inftrees trees uncompr zutil)
  mkdir -p "$src/_build" "$prefix/lib" "$prefix/include"
  printf '%s\n' "${files[@]}" |
    (cd "$src" && run_logged "$log" xargs -P "$jobs" -I{} "$cc" -O2 -Wall -c {}.c -o _build/{}.o)
  run_logged "$log" "$mingw-ar" rcs "$prefix/lib/libz.a" "$src"/_build/*.o
  cp "$src/zlib.h" "$src/zconf.h" "$prefix/include/"
}

build_openssl() {
  local src=$1 prefix=$2 log=$3
  (cd "$src" &&
    run_logged "$log" ./Configure mingw64 --cross-compile-prefix=$mingw- CC=gcc-posix CXX=g++-posix \
      no-shared no-tests --prefix="$prefix" --libdir=lib &&
    run_logged "$log" make -j "$jobs" build_libs &&
    run_logged "$log" make install_dev)
}

# The recipe the Linux build shares; TLS through Schannel with the system's certificate store.
build_curl() {
  local src=$1 prefix=$2 log=$3
  curl_build cmake_build "$src" "$prefix" "$log" \
    -DCURL_USE_SCHANNEL=ON -DCURL_USE_OPENSSL=OFF -DCURL_CA_BUNDLE=none -DCURL_CA_PATH=none \
    -DZLIB_INCLUDE_DIR="$prefix_zlib/include" -DZLIB_LIBRARY="$prefix_zlib/lib/libz.a" -DENABLE_UNICODE=ON
}

build_glfw3() {
  local src=$1 prefix=$2 log=$3
  cmake_build "$src" "$prefix" "$log" \
    -DGLFW_BUILD_EXAMPLES=OFF -DGLFW_BUILD_TESTS=OFF -DGLFW_BUILD_DOCS=OFF
}

# Dear ImGui as Debian's libimgui.a holds it (core, demo, imgui_stdlib, the GLFW and OpenGL 3
# back-ends) and the Direct3D 12 back-end that the Windows window draws with, with the same header
# layout (include/imgui, include/imgui/backends), so that the same include lines build on both
# systems. imgui_freetype joins once FreeType is built here.
build_imgui() {
  local src=$1 prefix=$2 log=$3
  local sources=(imgui.cpp imgui_demo.cpp imgui_draw.cpp imgui_tables.cpp imgui_widgets.cpp
                 misc/cpp/imgui_stdlib.cpp backends/imgui_impl_glfw.cpp backends/imgui_impl_opengl3.cpp
                 backends/imgui_impl_dx12.cpp)
  mkdir -p "$src/_build" "$prefix/lib" "$prefix/include/imgui/backends"
  # MinGW-w64's d3d12.h lacks the type of D3D12SerializeRootSignature, which the Direct3D 12
  # back-end looks up in d3d12.dll at run time; it is given to that one file. Its methods that
  # return a structure (descriptor handles, descriptions) take the hidden result pointer of the
  # Windows ABI only with WIDL_EXPLICIT_AGGREGATE_RETURNS; without it GCC expects the result in a
  # register and reads garbage.
  cat > "$src/_build/d3d12_serialize.h" << 'EOF'
#include <d3d12.h>
typedef HRESULT(WINAPI* PFN_D3D12_SERIALIZE_ROOT_SIGNATURE)(const D3D12_ROOT_SIGNATURE_DESC*, D3D_ROOT_SIGNATURE_VERSION,
                                                           ID3DBlob**, ID3DBlob**);
EOF
  printf '%s\n' "${sources[@]}" |
    (cd "$src" && run_logged "$log" xargs -P "$jobs" -I{} sh -c \
      'o=_build/$(basename "$1" .cpp).o; extra=""
       case $1 in *_dx12.cpp) extra="-DWIDL_EXPLICIT_AGGREGATE_RETURNS -include _build/d3d12_serialize.h" ;; esac
       exec "$0" -O2 -std=c++17 -I. -I"$2" $extra -c "$1" -o "$o"' \
      "$cxx" {} "$prefix_glfw3/include")
  run_logged "$log" "$mingw-ar" rcs "$prefix/lib/libimgui.a" "$src"/_build/*.o
  cp "$src"/imgui.h "$src"/imconfig.h "$src"/imgui_internal.h "$src"/imstb_*.h \
     "$src"/misc/cpp/imgui_stdlib.h "$prefix/include/imgui/"
  cp "$src"/backends/imgui_impl_glfw.h "$src"/backends/imgui_impl_opengl3.h \
     "$src"/backends/imgui_impl_opengl3_loader.h "$src"/backends/imgui_impl_dx12.h "$prefix/include/imgui/backends/"
}

# cpp-httplib in its single-header form (Debian's binary package splits it into a library).
build_cpp_httplib() {
  local src=$1 prefix=$2
  mkdir -p "$prefix/include"
  cp "$src/httplib.h" "$prefix/include/"
}

# ICU's common library with stub data: every property the program reads (case mapping, bidi
# classes, character types, NFC) is compiled into the library itself, so the 30 MB data archive
# is left out. A cross build of ICU needs the configured tree of a native build beside it.
build_icu() {
  local src=$1 prefix=$2 log=$3
  local opts=(--enable-static --disable-shared --disable-tests --disable-samples --disable-extras
              --disable-icuio --disable-layoutex --disable-dyload --with-data-packaging=archive)
  mkdir -p "$src/_native" "$src/_cross/lib"
  (cd "$src/_native" &&
    run_logged "$log" "$src/source/configure" "${opts[@]}" &&
    run_logged "$log" make config/icucross.mk config/icucross.inc)
  (cd "$src/_cross" &&
    run_logged "$log" "$src/source/configure" --host=$mingw CC="$cc" CXX="$cxx" \
      --with-cross-build="$src/_native" --disable-tools --prefix="$prefix" "${opts[@]}" &&
    run_logged "$log" make -j "$jobs" -C stubdata &&
    run_logged "$log" make -j "$jobs" -C common)
  mkdir -p "$prefix/lib" "$prefix/include/unicode"
  cp "$src/_cross/lib/libsicuuc.a" "$prefix/lib/libicuuc.a"
  cp "$src/_cross/stubdata/libsicudt.a" "$prefix/lib/libicudata.a"
  cp "$src"/source/common/unicode/*.h "$prefix/include/unicode/"
}

# ---- the text engine: FreeType rasterises, HarfBuzz shapes (from the font bytes itself) ----
# Fonts reach both as memory. FreeType always builds its gzip reader; it is pointed at our zlib,
# or it brings a copy of its own whose symbols clash with zlib's in a static link.
build_freetype() {
  local src=$1 prefix=$2 log=$3
  cmake_build "$src" "$prefix" "$log" \
    -DFT_REQUIRE_ZLIB=ON -DZLIB_INCLUDE_DIR="$prefix_zlib/include" -DZLIB_LIBRARY="$prefix_zlib/lib/libz.a" \
    -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON \
    -DFT_DISABLE_BROTLI=ON
}

build_harfbuzz() {
  local src=$1 prefix=$2 log=$3
  cmake_build "$src" "$prefix" "$log" \
    -DHB_HAVE_FREETYPE=OFF -DHB_HAVE_GLIB=OFF -DHB_HAVE_GOBJECT=OFF -DHB_HAVE_ICU=OFF \
    -DHB_HAVE_GRAPHITE2=OFF -DHB_BUILD_UTILS=OFF -DHB_BUILD_SUBSET=OFF -DHB_BUILD_TESTS=OFF
}

# ---- PNG and JPEG pictures: libpng (over our zlib) and libjpeg-turbo's libjpeg, without tools ----
build_libpng() {
  local src=$1 prefix=$2 log=$3
  cmake_build "$src" "$prefix" "$log" \
    -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DPNG_FRAMEWORK=OFF \
    -DZLIB_INCLUDE_DIR="$prefix_zlib/include" -DZLIB_LIBRARY="$prefix_zlib/lib/libz.a"
}

# Without its SIMD code, which needs an assembler the cross build does not have.
build_libjpeg_turbo() {
  local src=$1 prefix=$2 log=$3
  cmake_build "$src" "$prefix" "$log" \
    -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_SIMD=OFF -DWITH_JPEG8=OFF \
    -DCMAKE_SYSTEM_PROCESSOR=AMD64
}

# ---- SVG pictures: NanoSVG, the header-only parser and rasteriser that wxWidgets carries --------
# Only its two headers and its licence are taken; nothing of wxWidgets itself is built.
build_nanosvg() {
  local src=$1/3rdparty/nanosvg prefix=$2
  mkdir -p "$prefix/include/nanosvg" "$prefix/share/doc/nanosvg"
  cp "$src/src/nanosvg.h" "$src/src/nanosvgrast.h" "$prefix/include/nanosvg/"
  cp "$src/LICENSE.txt" "$prefix/share/doc/nanosvg/"
}

refresh_lists
build_package zlib build_zlib
build_package openssl build_openssl
build_package curl build_curl curl_build
build_package glfw3 build_glfw3
build_package imgui build_imgui
build_package cpp-httplib build_cpp_httplib
build_package icu build_icu
build_package freetype build_freetype
build_package harfbuzz build_harfbuzz
build_package libpng1.6 build_libpng
build_package libjpeg-turbo build_libjpeg_turbo
build_package wxwidgets3.2 build_nanosvg

{
  echo "# Written by scripts/windows-deps.sh: the prefixes of the Windows cross build's libraries."
  echo "set(TOLVANE_WIN_DEPS \"$(IFS=';'; echo "${prefixes[*]}")\" CACHE STRING \"\" FORCE)"
} > "$settings.new"
mv "$settings.new" "$settings"
