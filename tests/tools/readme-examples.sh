#!/usr/bin/env bash
# Runs the README's shell examples that use the built programs (build/bin/...),
# block after block in the order they are shown, as a new user would type them:
# in a fresh home folder, where build/ is the build tree. Any failing command
# fails the run.
# Usage: readme-examples.sh README.md BUILD_FOLDER
set -euo pipefail
readme=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
build=$(cd "$2" && pwd)

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share TMPDIR=$home
unset SICARD_INI SICARD_SIM_DIR SICARD_DRIVER_PATH SICARD_MESSAGE_LOG
mkdir -p "$XDG_CONFIG_HOME"
cd "$home"
ln -s "$build" build

# Each fenced sh block, its indentation removed, as one file per block.
awk -v dir="$home" '
  /^[ \t]*```sh[ \t]*$/ { inside = 1; n++; file = sprintf("%s/block%02d.sh", dir, n); next }
  /^[ \t]*```[ \t]*$/ { inside = 0; next }
  inside { sub(/^  /, ""); print > file }' "$readme"

ran=0
for block in "$home"/block*.sh; do
  grep -q 'build/bin/' "$block" || continue
  echo "== $(head -1 "$block")"
  # Each block in a process group of its own, so that whatever it left
  # running (a simulator, when a command failed before its kill) ends with it.
  setsid bash -euo pipefail "$block" &
  pid=$!
  status=0
  wait "$pid" || status=$?
  kill -- -"$pid" 2>/dev/null || true
  [ "$status" -eq 0 ] || { echo "README example failed: $block" >&2; exit "$status"; }
  ran=$((ran + 1))
done
[ "$ran" -ge 3 ] || { echo "only $ran README examples found" >&2; exit 1; }
echo "$ran README examples ran"
