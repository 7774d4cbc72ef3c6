#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer in build/fuzz (apart from the gcc builds), then
# runs each for a fixed short time from its seed corpus (native/fuzz/corpus,
# kes-launcher-feed/fuzz/corpus and ui/fuzz/corpus). A crash, a sanitizer report, a time-out or a
# memory blow-up fails the run; the input is kept in build/fuzz/findings.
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

# run_target <target> <folder with corpus/<target>> <dictionary in that folder>
run_target() {
  local target=$1 src=$2 dict=$3
  echo "== fuzz: $target for ${seconds}s"
  # New inputs go to a scratch corpus; the seeds in the repository are only read.
  local scratch=$dir/corpus/$target
  mkdir -p "$scratch" "$dir/findings"
  "$dir/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
    -print_final_stats=1 -dict="$src/$dict" -artifact_prefix="$dir/findings/$target-" \
    "$scratch" "$src/corpus/$target" 2> "$dir/$target.log" || {
    tail -n 60 "$dir/$target.log"; echo "fuzz: $target found a fault"; exit 1; }
  grep -E "^stat::(number_of_executed_units|peak_rss_mb)" "$dir/$target.log" | sed "s/^/  /"
}

run_target release_info "$fuzz_src" json.dict
run_target github "$fuzz_src" json.dict
run_target channel "$root/kes-launcher-feed/fuzz" channel.dict
run_target repository "$root/kes-launcher-feed/fuzz" repository.dict
run_target settings "$root/ui/fuzz" notation.dict
run_target http_headers "$fuzz_src" http_headers.dict
run_target proxy "$fuzz_src" proxy.dict
run_target version "$fuzz_src" version.dict
run_target state_files "$fuzz_src" json.dict
run_target signature "$root/kes-launcher-feed/fuzz" repository.dict
run_target opentype "$root/ui/fuzz" opentype.dict
run_target pictures "$root/ui/fuzz" pictures.dict
run_target svg "$root/ui/fuzz" svg.dict
run_target release_notes "$root/ui/fuzz" notes.dict
run_target redirect "$fuzz_src" redirect.dict
run_target json "$fuzz_src" json.dict
