#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer in build/fuzz (apart from the gcc builds), then
# runs each for a fixed short time from its seed corpus in native/fuzz/corpus. A crash, a sanitizer
# report, a time-out or a memory blow-up fails the run; the input is kept in build/fuzz/findings.
set -euo pipefail
source "$(dirname "$0")/common.sh"
seconds=${TOLVANE_FUZZ_SECONDS:-15}  # per target
dir=$root/build/fuzz
fuzz_src=$root/native/fuzz
mkdir -p "$dir"

echo "== fuzz: build"
cmake -S "$fuzz_src" -B "$dir" -G Ninja -Wno-dev -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ > "$dir.configure.log" 2>&1 || {
  cat "$dir.configure.log"; exit 1; }
cmake --build "$dir" -j "$jobs"

for target in release_info github; do
  echo "== fuzz: $target for ${seconds}s"
  # New inputs go to a scratch corpus; the seeds in the repository are only read.
  scratch=$dir/corpus/$target
  mkdir -p "$scratch" "$dir/findings"
  "$dir/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
    -print_final_stats=1 -dict="$fuzz_src/json.dict" -artifact_prefix="$dir/findings/$target-" \
    "$scratch" "$fuzz_src/corpus/$target" 2> "$dir/$target.log" || {
    tail -n 60 "$dir/$target.log"; echo "fuzz: $target found a fault"; exit 1; }
  grep -E "^stat::(number_of_executed_units|peak_rss_mb)" "$dir/$target.log" | sed "s/^/  /"
done
