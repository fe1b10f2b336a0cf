#!/usr/bin/env bash
# Sets up the machine, builds, starts the services the tests use (pcscd with
# the virtual readers, when this user may start it) and runs every test.
# Extra arguments go to CMake; the folder is build, or $SICARD_BUILD_DIR.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
folder=${SICARD_BUILD_DIR:-build}
scripts/build.sh "$folder" "$@"
if [ -x .ci/pcsc-setup.sh ] && [ "$(id -u)" -eq 0 ]; then
  .ci/pcsc-setup.sh
fi
cd "$folder"
ctest --output-on-failure -j "$(nproc)" --timeout 300
