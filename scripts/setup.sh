#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the Windows cross build need.
# Idempotent, and quick when everything is already there. Runs as root (or through sudo).
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake ninja-build ccache pkg-config git ca-certificates
  # the download benchmark compares with the curl command-line tool
  curl
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev googletest
  # fuzz targets: clang with the libFuzzer runtime
  clang libclang-rt-14-dev
  # libraries
  nlohmann-json3-dev libcurl4-openssl-dev libssl-dev openssl zlib1g-dev libicu-dev
  libimgui-dev libglfw3-dev libgl1-mesa-dev libgl1-mesa-dri libfreetype-dev libharfbuzz-dev
  libfontconfig-dev libstb-dev librsvg2-dev libsystemd-dev libcpp-httplib-dev
  # system CJK and Arabic fonts the font tests find through fontconfig
  fonts-noto-cjk fonts-noto-core
  # a real window under a virtual display
  xvfb xauth
  # the Windows cross build (dependencies from Debian's source packages) and its test runner
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-tools dpkg-dev wine64
  # what Wine loads at run time (libwine only recommends them): GnuTLS behind its Schannel, the
  # X extensions of its display driver
  libgnutls30 libxrandr2 libxrender1 libxi6 libxcursor1 libxinerama1 libxcomposite1 libxfixes3
  libxxf86vm1
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
  [ "$status" = installed ] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo
echo "setup: installing ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
