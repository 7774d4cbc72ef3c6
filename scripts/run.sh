#!/usr/bin/env bash
# Sets up the machine, builds Tolvane and starts it. Arguments go to the program.
set -euo pipefail
source "$(dirname "$0")/common.sh"
bash "$root/scripts/setup.sh"
mkdir -p "$root/build"
configure_build "$root/build/release" -DCMAKE_BUILD_TYPE=Release -DTOLVANE_TESTS=OFF
cmake --build "$root/build/release" --target tolvane -j "$jobs"
exec "$root/build/release/apps/brindle-launcher/tolvane" "$@"
