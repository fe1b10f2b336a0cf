#!/usr/bin/env bash
# Sets up the machine, builds, and runs the main job: the sicard host program
# loading the card library as a counter application does.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh build
exec scripts/demo.sh build
