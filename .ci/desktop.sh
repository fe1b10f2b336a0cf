#!/usr/bin/env bash
# CI step for the desktop front end: installs what is missing (scripts/setup.sh
# brings GTK 3, the virtual X server, xdotool, ImageMagick and a CJK font),
# builds the card library, the sicard-dialog helper and the desktop tests, and
# runs them under xvfb-run.
# With SICARD_SCREENSHOT_DIR set, the tests also save the pictures of
# docs/desktop.md there. The folder is build, or $SICARD_BUILD_DIR.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
folder=${SICARD_BUILD_DIR:-build}
cmake -S . -B "$folder" -DSICARD_BUILD_BENCH=OFF "$@"
cmake --build "$folder" -j "$(nproc)" --target desktop_tests TolvarICCard sicard-dialog \
  sicard-sim wdcrwv genecos qtzcos
# -noreset: the server must not restart between two tests' windows, when a
# helper connecting at that moment would find no display.
xvfb-run -a -s "-screen 0 1024x768x24 -noreset" \
  ctest --test-dir "$folder/tests/desktop" --output-on-failure --timeout 300
