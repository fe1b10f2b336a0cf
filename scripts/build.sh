#!/usr/bin/env bash
# Configures and builds into the given folder (default: build), passing any
# further arguments to CMake, e.g. scripts/build.sh build-asan -DSICARD_SANITIZE=ON
# When ccache is installed the compilers run through it, so a rebuild of
# unchanged sources (another folder, a fresh clone) comes from the cache.
set -euo pipefail
cd "$(dirname "$0")/.."
folder=${1:-build}
shift || true
launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  # The tests' precompiled headers can come from the cache only with these.
  export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-pch_defines,time_macros}
fi
cmake -S . -B "$folder" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" "$@" >/dev/null
cmake --build "$folder" -j "$(nproc)"
