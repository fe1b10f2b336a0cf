#!/usr/bin/env bash
# Configures and builds into the given folder (default: build), passing any
# further arguments to CMake, e.g. scripts/build.sh build-asan -DSICARD_SANITIZE=ON
set -euo pipefail
cd "$(dirname "$0")/.."
folder=${1:-build}
shift || true
cmake -S . -B "$folder" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$folder" -j "$(nproc)"
