#!/usr/bin/env bash
# Sets up the machine, then builds and runs every test: a normal build with warnings as errors,
# a build with AddressSanitizer and UndefinedBehaviorSanitizer, a ThreadSanitizer build of the
# engine's test executables and the fuzz targets, and beside those two the Windows cross build
# with its tests under Wine.
set -euo pipefail
source "$(dirname "$0")/common.sh"
bash "$root/scripts/setup.sh"
mkdir -p "$root/build"

run_suite() {
  local name=$1; shift
  local dir="$root/build/$name"
  stage "$name: build"
  configure_build "$dir" -DTOLVANE_WERROR=ON "$@"
  cmake --build "$dir" -j "$jobs"
  stage "$name: test"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs"
}

run_suite normal -DCMAKE_BUILD_TYPE=Release
ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=0:detect_stack_use_after_return=0} \
UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1} \
  run_suite sanitize -DCMAKE_BUILD_TYPE=Debug -DTOLVANE_SANITIZE=ON

# The Windows stage runs beside the ThreadSanitizer and fuzz stages: its Wine window tests take one
# program at a time and the fuzzers one core each, so together they leave fewer cores idle. Its
# output is kept in a log and printed when it ends; a failure of any stage fails the run, and a run
# that fails early ends the Windows stage with it (a process group of its own: ctest and the Wine
# programs too).
windows_log=$root/build/windows-stage.log
setsid bash "$root/scripts/test-windows.sh" < /dev/null > "$windows_log" 2>&1 &
windows_pid=$!
end_windows_stage() {
  [ -n "${windows_pid:-}" ] || return 0
  kill -TERM -- "-$windows_pid" 2> /dev/null || true
  wait "$windows_pid" 2> /dev/null || true
  stage "windows: ended early; its output so far:"
  cat "$windows_log"
}
trap end_windows_stage EXIT

# ThreadSanitizer (GCC; clang 14 fails on one test file) over the engine's test executables and
# those of the tests' servers, the only targets this tree builds. scripts/tsan.supp leaves out only
# what OpenSSL's own calls do: a report with a frame in a system library can be a race of ours on
# memory we share with it (tsan_canary checks that one is reported). One thread test puts 1.5 MiB
# of locals on a worker's stack, which the sanitizer's own frames overflow; it runs in the other
# builds.
tsan_tests=(platform_tests native_tests feed_tests testsupport_tests)
stage "tsan: build"
configure_build "$root/build/tsan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOLVANE_WERROR=ON \
  -DCMAKE_C_FLAGS=-fsanitize=thread -DCMAKE_CXX_FLAGS=-fsanitize=thread -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread
cmake --build "$root/build/tsan" -j "$jobs" --target "${tsan_tests[@]}" tsan_canary
stage "tsan: test"
TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1:suppressions=$root/scripts/tsan.supp} \
GTEST_FILTER=-DetachedThread.TheStackHoldsMoreThanTheDefaultOfWindows \
  ctest --test-dir "$root/build/tsan" --output-on-failure -j "$jobs" -R "^($(IFS='|'; echo "${tsan_tests[*]}")|tsan_canary)\$"

bash "$root/scripts/fuzz.sh"

stage "windows (built and run beside the stages above)"
windows_status=0
wait "$windows_pid" || windows_status=$?
windows_pid=""
cat "$windows_log"
exit "$windows_status"
