#!/usr/bin/env bash
# Sets up the machine, then builds and runs every test: a normal build with warnings as errors,
# a build with AddressSanitizer and UndefinedBehaviorSanitizer, then the Windows cross build with
# its tests under Wine.
set -euo pipefail
source "$(dirname "$0")/common.sh"
bash "$root/scripts/setup.sh"
mkdir -p "$root/build"

run_suite() {
  local name=$1; shift
  local dir="$root/build/$name"
  echo "== $name: build"
  configure_build "$dir" -DTOLVANE_WERROR=ON "$@"
  cmake --build "$dir" -j "$jobs"
  echo "== $name: test"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs"
}

run_suite normal -DCMAKE_BUILD_TYPE=Release
ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=0:detect_stack_use_after_return=0} \
UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1} \
  run_suite sanitize -DCMAKE_BUILD_TYPE=Debug -DTOLVANE_SANITIZE=ON
bash "$root/scripts/fuzz.sh"
bash "$root/scripts/test-windows.sh"
