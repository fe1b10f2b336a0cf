#!/usr/bin/env bash
# The library's sources include one way only:
#   frame -> work -> card, reader, sm -> ui -> platform -> common
# (frame: the exports; work: CardWork and its operations; common: the code
# shared with the stand-ins and simulators). Lists every #include that points
# from a folder to one above it and fails when there is any.
# Usage: include-layers.sh SOURCE_DIR
set -euo pipefail
root=$1
status=0

# refuse FOLDER ABOVE...: FOLDER must include nothing from the folders ABOVE.
refuse() {
    local folder=$1
    shift
    local above
    above=$(IFS='|' && echo "$*")
    local found
    if found=$(grep -rnE "^[[:space:]]*#[[:space:]]*include[[:space:]]*\"($above)/" \
                   "$root/$folder"); then
        echo "$found"
        status=1
    fi
}

refuse src/work frame
refuse src/card frame work
refuse src/reader frame work
refuse src/sm frame work
refuse src/ui frame work card reader sm
refuse src/platform frame work card reader sm ui
refuse common frame work card reader sm ui platform

if [ "$status" -ne 0 ]; then
    echo "each #include listed points from a folder to one above it" >&2
fi
exit "$status"
