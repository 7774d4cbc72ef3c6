#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer in build/fuzz (apart from the gcc builds), over
# the picture libraries that scripts/fuzz-deps.sh builds with the same sanitizers into the cache
# folder, then runs each for a fixed short time from its seed corpus (native/fuzz/corpus,
# kes-launcher-feed/fuzz/corpus and ui/fuzz/corpus; the picture targets also read the hostile
# pictures the tests keep). A crash, a sanitizer report, an input that takes longer than its time
# limit or more memory than its memory limit fails the run; the input is kept in build/fuzz/findings.
#
# TOLVANE_FUZZ_SECONDS sets the time per target (15 s), TOLVANE_FUZZ_TARGETS the targets to run
# (all of them), e.g. TOLVANE_FUZZ_SECONDS=1800 TOLVANE_FUZZ_TARGETS="pictures svg".
set -euo pipefail
source "$(dirname "$0")/common.sh"
seconds=${TOLVANE_FUZZ_SECONDS:-15}  # per target
targets=" ${TOLVANE_FUZZ_TARGETS:-all} "
dir=$root/build/fuzz
fuzz_src=$root/native/fuzz
mkdir -p "$dir"

stage "fuzz: build"
bash "$root/scripts/fuzz-deps.sh" "$dir/picture-libraries.cmake"
cmake -S "$fuzz_src" -B "$dir" -G Ninja -Wno-dev -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -C "$dir/picture-libraries.cmake" \
  > "$dir.configure.log" 2>&1 || { cat "$dir.configure.log"; exit 1; }
cmake --build "$dir" -j "$jobs"

# What one input may cost before it is a finding, and how long it may be; the picture targets set
# their own, with more of libFuzzer's options in `options`.
timeout=10 rss_limit_mb=2048 malloc_limit_mb=2048 max_len=65536 options=()

# run_target <target> <folder with corpus/<target>> <dictionary in that folder> [<more seed folders>...]
run_target() {
  local target=$1 src=$2 dict=$3
  shift 3
  [ "$targets" = " all " ] || [[ "$targets" == *" $target "* ]] || return 0
  stage "fuzz: $target for ${seconds}s (inputs up to $max_len bytes, ${timeout}s, ${rss_limit_mb} MB each)"
  # New inputs go to a scratch corpus; the seeds in the repository are only read.
  local scratch=$dir/corpus/$target seeds=("$src/corpus/$target") extra
  for extra in "$@"; do [ -d "$extra" ] && seeds+=("$extra"); done
  mkdir -p "$scratch" "$dir/findings"
  "$dir/fuzz_$target" -max_total_time="$seconds" -timeout="$timeout" -rss_limit_mb="$rss_limit_mb" \
    -malloc_limit_mb="$malloc_limit_mb" -max_len="$max_len" "${options[@]}" -print_final_stats=1 \
    -dict="$src/$dict" -artifact_prefix="$dir/findings/$target-" "$scratch" "${seeds[@]}" 2> "$dir/$target.log" || {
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

# Pictures as the program takes them from outside: PNG and JPEG up to the screenshot cap (2 MiB,
# kMaxScreenshotBytes); SVG icons (256 KiB at most) and screenshots up to the 512 KiB the SVG
# renderer reads, after the target's two bytes of size. A picture within the decoders' bounds
# takes a few seconds at most even under the sanitizers; one that takes longer or more memory is a
# finding. The fuzzer may make inputs of any length up to those caps from the start, rather than
# growing its limit from the longest seed; and it picks its quick inputs to change more often than
# its slow ones: a 4096 x 4096 seed takes a second to decode, and picked as often as a small one it
# slows the whole run a hundredfold and more.
hostile=$root/ui/tests/data/hostile-pictures
timeout=5 rss_limit_mb=1024 malloc_limit_mb=512 max_len=2097152
options=(-len_control=0 -entropic_scale_per_exec_time=1)
run_target pictures "$root/ui/fuzz" pictures.dict "$hostile"
max_len=524290
run_target svg "$root/ui/fuzz" svg.dict "$hostile"
timeout=10 rss_limit_mb=2048 malloc_limit_mb=2048 max_len=65536 options=()
run_target release_notes "$root/ui/fuzz" notes.dict
run_target redirect "$fuzz_src" redirect.dict
run_target json "$fuzz_src" json.dict
