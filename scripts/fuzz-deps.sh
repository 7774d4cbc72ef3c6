#!/usr/bin/env bash
# Builds the picture libraries of the fuzz targets (zlib, libpng and libjpeg-turbo) from Debian's
# own source packages with the fuzz tree's compiler and flags: clang, AddressSanitizer,
# UndefinedBehaviorSanitizer and libFuzzer's coverage, so that the sanitizers check the decoders'
# own code and the fuzzer sees their branches. Each goes into its own static prefix in the cache
# folder, keyed by the source package's version:
#   ${TOLVANE_CACHE:-$HOME/.cache/tolvane}/fuzz/<package>-<version>/
# A prefix made by the same recipe, flags and compiler is used as it is. Then writes the CMake
# settings that point native/fuzz/CMakeLists.txt at those prefixes to the file named by the first
# argument.
#
# The sources come through a private apt configuration kept in the cache folder, as for the
# Windows build (scripts/debian-source.sh); the machine's apt configuration is never changed.
set -euo pipefail
source "$(dirname "$0")/common.sh"

settings=${1:?usage: fuzz-deps.sh <cmake-settings-file>}
fuzz_root=$cache_root/fuzz
logs=$fuzz_root/logs
mkdir -p "$fuzz_root" "$logs" "$(dirname "$settings")"

# Clones that share the cache build one at a time; the second finds the first one's prefixes.
exec 9> "$fuzz_root/.lock"
flock 9

apt_root=$fuzz_root
source "$root/scripts/debian-source.sh"

# The fuzz tree's own flags (native/fuzz/CMakeLists.txt), so that the libraries' code is checked as
# ours is: every UndefinedBehaviorSanitizer check clang has under "undefined" (float-cast-overflow
# among them) ends the run at its first report. Position independent, as the targets may be.
cc=clang
flags="-O2 -g -fPIC -fno-omit-frame-pointer -fsanitize=fuzzer-no-link -fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=all"
link_flags="-fsanitize=address,undefined"

prefixes=()
work=""
trap '[ -z "$work" ] || rm -rf "$work"' EXIT
rm -rf "$fuzz_root"/.work-*  # left by a run that was stopped

# build_package <package> <variable> <builder> [<functions it calls>...]: makes
# $fuzz_root/<package>-<version> by calling <builder> <source-dir> <prefix> <log>, unless that
# prefix is complete and was made the same way (its stamp holds the build steps, the flags, the
# compiler and the libraries it was built over), and names it in the settings as <variable>.
build_package() {
  local package=$1 variable=$2 builder=$3 version dest recipe
  shift 3
  version=$(source_version "$package")
  dest=$fuzz_root/$package-$version
  # The prefixes made before it are in its stamp too: a new zlib makes a new libpng.
  recipe=$(declare -f "$builder" "$@"; echo "$flags $link_flags"; "$cc" --version | head -n 1; printf '%s\n' "${prefixes[@]}")
  if [ ! -f "$dest/.complete" ] || [ "$(cat "$dest/.complete")" != "$recipe" ]; then
    echo "fuzz-deps: building $package $version"
    local log=$logs/$package-$version.log src
    : > "$log"
    work=$(mktemp -d "$fuzz_root/.work-$package.XXXXXX")
    src=$(fetch_source "$package" "$version" "$work")
    "$builder" "$src" "$work/prefix" "$log"
    echo "$recipe" > "$work/prefix/.complete"
    rm -rf "$dest"
    mv "$work/prefix" "$dest"
    rm -rf "$work"
    work=""
  fi
  prefixes+=("set($variable \"$dest\" CACHE PATH \"\" FORCE)")
  printf -v "prefix_${package//[-.]/_}" '%s' "$dest"
}

# cmake_build <source-dir> <prefix> <log> <cmake args...>: a static build, installed. The library
# folder is named whole: libjpeg-turbo reads a relative one from the folder it is run in.
cmake_build() {
  local src=$1 prefix=$2 log=$3; shift 3
  run_logged "$log" cmake -S "$src" -B "$src/_build" -G Ninja -Wno-dev -DCMAKE_BUILD_TYPE=None \
    -DCMAKE_C_COMPILER="$cc" -DCMAKE_C_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$link_flags" \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_INSTALL_LIBDIR="$prefix/lib" -DBUILD_SHARED_LIBS=OFF "$@"
  run_logged "$log" cmake --build "$src/_build" -j "$jobs"
  run_logged "$log" cmake --install "$src/_build"
}

build_zlib() {
  local src=$1 prefix=$2 log=$3
  (cd "$src" &&
    CC=$cc CFLAGS=$flags LDFLAGS=$link_flags run_logged "$log" ./configure --static --prefix="$prefix" &&
    run_logged "$log" make -j "$jobs" libz.a &&
    run_logged "$log" make install)
}

build_libpng() {
  local src=$1 prefix=$2 log=$3
  cmake_build "$src" "$prefix" "$log" \
    -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DPNG_FRAMEWORK=OFF \
    -DZLIB_INCLUDE_DIR="$prefix_zlib/include" -DZLIB_LIBRARY="$prefix_zlib/lib/libz.a"
}

# Without its SIMD code: assembly that the sanitizers and the coverage cannot see into.
build_libjpeg_turbo() {
  local src=$1 prefix=$2 log=$3
  cmake_build "$src" "$prefix" "$log" \
    -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_SIMD=OFF -DWITH_JPEG8=OFF
}

refresh_lists
build_package zlib TOLVANE_FUZZ_ZLIB_DIR build_zlib
build_package libpng1.6 TOLVANE_FUZZ_PNG_DIR build_libpng cmake_build
build_package libjpeg-turbo TOLVANE_FUZZ_JPEG_DIR build_libjpeg_turbo cmake_build

{
  echo "# Written by scripts/fuzz-deps.sh: the prefixes of the fuzz targets' picture libraries."
  printf '%s\n' "${prefixes[@]}"
} > "$settings.new"
mv "$settings.new" "$settings"
