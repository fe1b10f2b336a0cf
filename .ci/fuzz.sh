#!/usr/bin/env bash
# CI: builds the fuzz targets with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) and runs each for a fixed time from its seed
# corpus in fuzz/corpus/, copied to a temporary folder so that the tree is
# never written. Fails when any target crashes, leaks, hangs or runs out of
# memory, and names the file that holds the input; the inputs are kept in
# <build>/fuzz-crashes/<target>/.
#
#   SICARD_FUZZ_BUILD_DIR  build folder (default build-fuzz)
#   SICARD_FUZZ_SECONDS    seconds per target (default 30)
#   SICARD_FUZZ_TARGETS    targets to run, space-separated (default: all)
set -euo pipefail
cd "$(dirname "$0")/.."

build=${SICARD_FUZZ_BUILD_DIR:-build-fuzz}
seconds=${SICARD_FUZZ_SECONDS:-30}
targets=${SICARD_FUZZ_TARGETS:-"command_string card_image card_engine settings_file sm_answers vpcd_frames reader_driver"}

# -O1 with line tables only: quick to build, fast enough to fuzz, and crash
# reports still name files and lines. No NDEBUG: assertions stay on.
flags="-O1 -gline-tables-only"
configure=(-DSICARD_BUILD_FUZZ=ON -DSICARD_BUILD_TESTS=OFF -DSICARD_BUILD_BENCH=OFF
           -DCMAKE_BUILD_TYPE=Release "-DCMAKE_C_FLAGS_RELEASE=$flags"
           "-DCMAKE_CXX_FLAGS_RELEASE=$flags")
if command -v ccache >/dev/null; then
  configure+=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
if command -v ninja >/dev/null && [ ! -f "$build/CMakeCache.txt" ]; then
  configure+=(-G Ninja)
fi
CC=clang CXX=clang++ cmake -S . -B "$build" "${configure[@]}" >/dev/null
cmake --build "$build" --target sicard_fuzzers -j "$(nproc)"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
crashes="$build/fuzz-crashes"
failed=()

for target in $targets; do
  corpus="$work/$target"
  cp -R "fuzz/corpus/$target" "$corpus"
  rm -rf "${crashes:?}/$target"
  mkdir -p "$crashes/$target"
  log="$work/$target.log"
  echo "fuzz_$target: ${seconds}s from $(ls "$corpus" | wc -l) seed inputs"
  if "$build/bin/fuzz_$target" "$corpus" -max_total_time="$seconds" -rss_limit_mb=2048 \
      -max_len=4096 -timeout=20 -print_final_stats=1 \
      -artifact_prefix="$crashes/$target/" >"$log" 2>&1; then
    grep -E '^stat::number_of_executed_units|^#[0-9]+.*DONE' "$log" | tail -1 || true
  else
    failed+=("$target")
    tail -n 40 "$log"
    for input in "$crashes/$target"/*; do
      [ -e "$input" ] || continue
      echo "fuzz_$target: crashing input: $input"
      for seed in "fuzz/corpus/$target"/*; do
        cmp -s "$input" "$seed" && echo "fuzz_$target:   (the seed $seed)"
      done
    done
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzzing failed: ${failed[*]}" >&2
  exit 1
fi
echo "fuzzing passed: $targets"
