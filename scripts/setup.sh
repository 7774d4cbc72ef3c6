#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the Windows cross build need.
# Idempotent, and quick when everything is already there. Runs as root (or through sudo).
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake ninja-build ccache pkg-config git ca-certificates
  # the house style of the C++ files, checked by a test
  clang-format
  # the download benchmark compares with the curl command-line tool
  curl
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev googletest
  # fuzz targets: clang with the libFuzzer runtime
  clang libclang-rt-14-dev
  # libraries
  nlohmann-json3-dev libssl-dev openssl zlib1g-dev libicu-dev
  libimgui-dev libglfw3-dev libgl1-mesa-dev libgl1-mesa-dri libfreetype-dev libharfbuzz-dev
  libfontconfig-dev libstb-dev libsystemd-dev libcpp-httplib-dev libpng-dev libjpeg62-turbo-dev
  # system CJK and Arabic fonts the font tests find through fontconfig
  fonts-noto-cjk fonts-noto-core
  # a real window under a virtual display
  xvfb xauth
  # the end-to-end test's synthetic input and its screenshots of the whole display; xrdb sets the
  # display's Xft.dpi for the tests of the display scale
  xdotool imagemagick x11-xserver-utils
  # scripts/readme-screenshots.sh: the README's pictures in few colours, small enough to keep
  pngquant
  # a private session bus for the tests of the tray, notifications and other desktop services
  dbus-daemon
  # the screen-reader tests: the accessibility bus and its registry, and libatspi as their client
  at-spi2-core libatspi2.0-dev
  # the Windows cross build (dependencies from Debian's source packages) and its test runner
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-tools dpkg-dev wine64
  # what Wine loads at run time (libwine only recommends them): GnuTLS behind its Schannel, the
  # X extensions of its display driver
  libgnutls30 libxrandr2 libxrender1 libxi6 libxcursor1 libxinerama1 libxcomposite1 libxfixes3
  libxxf86vm1
  # Direct3D 12 under Wine: its vkd3d draws through Vulkan, here Mesa's software driver lavapipe
  mesa-vulkan-drivers libvulkan1
)

# ---- the text engine's embedded fonts (see the fonts block at the end) ----
packages+=(fonts-inter-variable woff2)
# the symbol fallback face embedded beside them (read in place from the package)
packages+=(fonts-dejavu-core)

# install_missing <package>...: installs those of the packages that are not installed yet.
install_missing() {
  local missing=() p status sudo=""
  for p in "$@"; do
    status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
    [ "$status" = installed ] || missing+=("$p")
  done
  [ ${#missing[@]} -gt 0 ] || return 0
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  echo "setup: installing ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}
install_missing "${packages[@]}"

# ---- the text engine's embedded fonts ----
# The three variable fonts the program embeds, gathered at pinned versions into one folder outside
# the clone (cmake/deps.cmake reads it as TOLVANE_FONT_DIR): Inter from Debian's package, Geist Mono
# and Archivo from npm packages. Archivo ships only as WOFF2 there; woff2_decompress gives back its
# TrueType bytes. A folder whose stamp names the same versions is used as it is.
fonts_stamp="inter=/usr/share/fonts/truetype/inter-vf/Inter-roman.var.ttf geist@1.10.0 @fontsource-variable/archivo@5.3.0:latin-standard-normal"
fonts_dir=${TOLVANE_CACHE:-$HOME/.cache/tolvane}/fonts/v1
if [ "$(cat "$fonts_dir/.complete" 2>/dev/null)" != "$fonts_stamp" ]; then
  echo "setup: gathering the embedded fonts into $fonts_dir"
  # npm only fetches the two font packages; a machine with the fonts gathered does not need it.
  # Debian's npm, unless an npm is there already (Node.js packages from elsewhere carry their own
  # and conflict with Debian's).
  command -v npm > /dev/null || install_missing npm
  fonts_work=$(mktemp -d)
  trap 'rm -rf "$fonts_work"' EXIT
  mkdir -p "$fonts_work/out"
  cp /usr/share/fonts/truetype/inter-vf/Inter-roman.var.ttf "$fonts_work/out/Inter.ttf"
  (cd "$fonts_work" && npm pack --silent geist@1.10.0 @fontsource-variable/archivo@5.3.0 > /dev/null)
  tar -xzf "$fonts_work/geist-1.10.0.tgz" -C "$fonts_work" package/dist/fonts/geist-mono/GeistMono-Variable.ttf
  cp "$fonts_work/package/dist/fonts/geist-mono/GeistMono-Variable.ttf" "$fonts_work/out/GeistMono.ttf"
  tar -xzf "$fonts_work/fontsource-variable-archivo-5.3.0.tgz" -C "$fonts_work" \
    package/files/archivo-latin-standard-normal.woff2
  cp "$fonts_work/package/files/archivo-latin-standard-normal.woff2" "$fonts_work/out/Archivo.woff2"
  woff2_decompress "$fonts_work/out/Archivo.woff2" > /dev/null
  rm "$fonts_work/out/Archivo.woff2"
  echo "$fonts_stamp" > "$fonts_work/out/.complete"
  rm -rf "$fonts_dir"
  mkdir -p "$(dirname "$fonts_dir")"
  mv "$fonts_work/out" "$fonts_dir"
fi

# ---- the SVG renderer: NanoSVG's headers, from the Debian source package that carries them ----
bash "$(dirname "$0")/nanosvg-headers.sh"

# ---- the HTTP client library: libcurl with HTTP(S) alone, built from Debian's curl source ----
bash "$(dirname "$0")/linux-deps.sh"
