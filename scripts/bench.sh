#!/usr/bin/env bash
# Builds the benchmark programs optimised (Release, in build-bench, or
# $SICARD_BENCH_DIR), runs each of them once and prints one table of
# ratios: each program pairs the library's path with the raw path beneath
# it. Arguments go to every program, e.g. --benchmark_min_time=0.01 for a
# quick look or --benchmark_repetitions=5 for steadier medians. The JSON
# results stay in <folder>/results/.
set -euo pipefail
cd "$(dirname "$0")/.."
folder=${SICARD_BENCH_DIR:-build-bench}

scripts/build.sh "$folder" -DCMAKE_BUILD_TYPE=Release -DSICARD_BUILD_TESTS=OFF -DSICARD_BUILD_BENCH=ON

programs=(transaction_bench primitives_bench pcsc_bench smlink_bench simport_bench engine_bench)
if [ ! -x "$folder/bin/transaction_bench" ]; then
  echo "bench: no benchmark programs were built (is libbenchmark-dev installed?)" >&2
  exit 1
fi
results="$folder/results"
rm -rf "$results"
mkdir -p "$results"
for program in "${programs[@]}"; do
  if [ ! -x "$folder/bin/$program" ]; then
    # Strict: every program must run (one may still report that it skipped).
    if [ -n "${SICARD_BENCH_STRICT:-}" ]; then
      echo "bench: $program was not built (see the CMake output)" >&2
      exit 1
    fi
    echo "bench: $program was not built (see the CMake output); left out"
    continue
  fi
  echo "== $program"
  "$folder/bin/$program" --benchmark_out="$results/$program.json" --benchmark_out_format=json "$@"
done
echo
echo "Machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), load $(cut -d' ' -f1-3 /proc/loadavg)"
# SICARD_BENCH_STRICT=1: fail when a benchmark ended with an error (and, above,
# when a program was not built).
python3 bench/ratio_table.py ${SICARD_BENCH_STRICT:+--strict} "$results"
