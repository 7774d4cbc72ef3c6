#!/usr/bin/env bash
# Builds libcurl for the Linux build from Debian's own curl source package, as the Windows build
# does (scripts/curl-recipe.sh holds the recipe both share), into a prefix in the cache folder keyed
# by the source package's version:
#   ${TOLVANE_CACHE:-$HOME/.cache/tolvane}/linux/curl-<version>/
# and names that prefix in ${TOLVANE_CACHE:-$HOME/.cache/tolvane}/linux/curl.prefix, where
# cmake/deps.cmake reads it. A prefix made by the same recipe and compiler is used as it is.
#
# TLS goes through the system's OpenSSL, with Debian's CA bundle and folder as the default trust
# (the program may name its own CA file); zlib is the system's.
set -euo pipefail
source "$(dirname "$0")/common.sh"
linux_root=$cache_root/linux
logs=$linux_root/logs
mkdir -p "$logs"
exec 9> "$linux_root/.lock"
flock 9
apt_root=$linux_root
source "$root/scripts/debian-source.sh"
source "$root/scripts/curl-recipe.sh"

# cmake_build <source-dir> <prefix> <log> <cmake args...>: a static build, installed. Position
# independent, since the programs that link it are.
cmake_build() {
  local src=$1 prefix=$2 log=$3; shift 3
  run_logged "$log" cmake -S "$src" -B "$src/_build" -G Ninja -Wno-dev -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_INSTALL_LIBDIR=lib -DCMAKE_POSITION_INDEPENDENT_CODE=ON "$@"
  run_logged "$log" cmake --build "$src/_build" -j "$jobs"
  run_logged "$log" cmake --install "$src/_build"
}

build_curl() {
  local src=$1 prefix=$2 log=$3
  curl_build cmake_build "$src" "$prefix" "$log" \
    -DCURL_USE_OPENSSL=ON -DCURL_CA_BUNDLE=/etc/ssl/certs/ca-certificates.crt -DCURL_CA_PATH=/etc/ssl/certs \
    -DCURL_CA_FALLBACK=OFF
}

refresh_lists
version=$(source_version curl)
dest=$linux_root/curl-$version
recipe=$(declare -f build_curl curl_build cmake_build; gcc --version | head -n 1)
if [ ! -f "$dest/.complete" ] || [ "$(cat "$dest/.complete")" != "$recipe" ]; then
  echo "linux-deps: building curl $version into $dest"
  log=$logs/curl-$version.log
  : > "$log"
  rm -rf "$linux_root"/.work-curl-*  # left by a run that was stopped
  work=$(mktemp -d "$linux_root/.work-curl-XXXXXX")
  trap 'rm -rf "$work"' EXIT
  src=$(fetch_source curl "$version" "$work")
  build_curl "$src" "$work/prefix" "$log"
  echo "$recipe" > "$work/prefix/.complete"
  rm -rf "$dest"
  mv "$work/prefix" "$dest"
fi
[ "$(cat "$linux_root/curl.prefix" 2> /dev/null)" = "$dest" ] || echo "$dest" > "$linux_root/curl.prefix"
