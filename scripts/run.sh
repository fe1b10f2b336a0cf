#!/usr/bin/env bash
# Sets up the machine, builds what the main job needs (the card library, the
# makers' stand-ins and the tools: no tests, no benchmarks) in build-main/, and
# runs the main job: the sicard host program loading the card library as a
# counter application does.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
if [ ! -f build-main/CMakeCache.txt ]; then
  echo "First build of the library, the stand-ins and the tools: about 3 minutes on 2 cores."
fi
scripts/build.sh build-main -DSICARD_BUILD_TESTS=OFF -DSICARD_BUILD_BENCH=OFF
exec scripts/demo.sh build-main
