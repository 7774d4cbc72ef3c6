#!/usr/bin/env bash
# Makes the README's pictures anew: builds the window test that draws the whole window over the
# built-in catalog (ui/tests/window/readme_window_test.cpp), runs it on a private display, and keeps
# its "readme_" screenshots in docs/screenshots in 256 colours. Run by hand after a change to the
# window's look; CI runs the test too but never writes into the clone.
set -euo pipefail
source "$(dirname "$0")/common.sh"
bash "$root/scripts/setup.sh"
build=${TOLVANE_README_BUILD:-$root/build/normal}
[ -f "$build/build.ninja" ] || configure_build "$build" -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" --target readme_window_tests -j "$jobs"
shots=$(mktemp -d "${TMPDIR:-/tmp}/readme-shots.XXXXXX")
trap 'rm -rf "$shots"' EXIT
TOLVANE_SCREENSHOT_DIR=$shots "$root/scripts/with-xvfb" "$build/ui/readme_window_tests" --gtest_brief=1
out=$root/docs/screenshots
mkdir -p "$out"
for shot in "$shots"/readme_*.png; do
  name=$(basename "$shot")
  pngquant --force --skip-if-larger --quality 70-95 --speed 1 --strip --output "$out/${name#readme_}" "$shot" ||
    cp "$shot" "$out/${name#readme_}"
  echo "$out/${name#readme_}: $(stat -c %s "$out/${name#readme_}") bytes"
done
