#!/usr/bin/env bash
# Sets up the machine, then builds and runs every test: a normal build with warnings as errors,
# a build with AddressSanitizer and UndefinedBehaviorSanitizer, a ThreadSanitizer build of the
# engine's test executables, then the Windows cross build with its tests under Wine.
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

# ThreadSanitizer (GCC; clang 14 fails on one test file) over the engine's test executables and
# those of the tests' servers, the only targets this tree builds. scripts/tsan.supp leaves out only
# what OpenSSL's own calls do: a report with a frame in a system library can be a race of ours on
# memory we share with it (tsan_canary checks that one is reported). One thread test puts 1.5 MiB
# of locals on a worker's stack, which the sanitizer's own frames overflow; it runs in the other
# builds.
tsan_tests=(platform_tests native_tests feed_tests testsupport_tests)
echo "== tsan: build"
configure_build "$root/build/tsan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOLVANE_WERROR=ON \
  -DCMAKE_C_FLAGS=-fsanitize=thread -DCMAKE_CXX_FLAGS=-fsanitize=thread -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread
cmake --build "$root/build/tsan" -j "$jobs" --target "${tsan_tests[@]}" tsan_canary
echo "== tsan: test"
TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1:suppressions=$root/scripts/tsan.supp} \
GTEST_FILTER=-DetachedThread.TheStackHoldsMoreThanTheDefaultOfWindows \
  ctest --test-dir "$root/build/tsan" --output-on-failure -j "$jobs" -R "^($(IFS='|'; echo "${tsan_tests[*]}")|tsan_canary)\$"

bash "$root/scripts/fuzz.sh"
bash "$root/scripts/test-windows.sh"
