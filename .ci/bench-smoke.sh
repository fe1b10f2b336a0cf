#!/usr/bin/env bash
# CI: builds the benchmark programs (Release, in build-bench) and runs each
# of them for a moment as a smoke test: every benchmark must run to the end
# without an error. The figures of so short a run mean nothing. The PC/SC
# program runs when pcscd serves the vpcd readers (.ci/pcsc-setup.sh) and
# says it skipped otherwise.
set -euo pipefail
cd "$(dirname "$0")/.."
SICARD_BENCH_STRICT=1 scripts/bench.sh --benchmark_min_time=0.01
