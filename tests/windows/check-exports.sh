#!/bin/sh
# Reads the export table of a DLL and checks it.
#
#   check-exports.sh <TolvarICCard.dll> <TolvarICCard.h>
# The 36 card functions of include/TolvarICCard.h under their plain names
# with ordinals 1 to 36 in the byte order of the names, then
# TolvarSetOperatorUi (37) and TolvarVersion (38), and nothing else.
#
#   check-exports.sh --maker <WDCRWV.dll> <makers/wdcrwv>
# A maker's stand-in: exactly the functions its sources mark
# SICARD_MAKER_EXPORT, under their plain C names; nothing of the C++ code
# or of the libraries linked in.
set -eu
objdump=${OBJDUMP:-i686-w64-mingw32-objdump}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# "ordinal name" of each export, by ordinal. objdump lists "[index] name"
# with index = ordinal - base; the base is read too.
exports() {
  "$objdump" -p "$1" > "$work/dump"
  base=$(sed -n 's/^Ordinal Base[[:space:]]*\([0-9]*\)/\1/p' "$work/dump")
  sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' "$work/dump" |
    sed -n 's/^[[:space:]]*\[ *\([0-9]*\)\] \(.*\)$/\1 \2/p' |
    awk -v base="$base" '{ print $1 + base, $2 }' | sort -n
}

if [ "$1" = "--maker" ]; then
  dll=$2
  sources=$3
  cat "$sources"/*.cpp | tr '\n' ' ' | grep -o 'SICARD_MAKER_EXPORT [^(]*(' |
    sed 's/^.*[ *]\([A-Za-z_][A-Za-z0-9_]*\)[[:space:]]*($/\1/' | LC_ALL=C sort > "$work/expected"
  [ -s "$work/expected" ] || { echo "no SICARD_MAKER_EXPORT function in $sources"; exit 1; }
  exports "$dll" | awk '{ print $2 }' | LC_ALL=C sort > "$work/actual"
  if ! diff -u "$work/expected" "$work/actual"; then
    echo "FAILED: the export table of $dll differs from its maker functions (- expected, + found)"
    exit 1
  fi
  echo "exports of $(basename "$dll"): $(wc -l < "$work/expected") maker functions, nothing else"
  exit 0
fi

dll=$1
header=$2
# The card functions as the header declares them, sorted byte-wise.
sed -n 's/^int TOLVAR_CALL \([A-Za-z_]*\)(.*/\1/p' "$header" | grep -v '^Tolvar' |
  LC_ALL=C sort > "$work/names"
count=$(wc -l < "$work/names")
[ "$count" -eq 36 ] || { echo "the header declares $count card functions, not 36"; exit 1; }
awk '{ print NR, $0 }' "$work/names" > "$work/expected"
printf '37 TolvarSetOperatorUi\n38 TolvarVersion\n' >> "$work/expected"

exports "$dll" > "$work/actual"
if ! diff -u "$work/expected" "$work/actual"; then
  echo "FAILED: the export table of $dll differs from the expected one (- expected, + found)"
  exit 1
fi
echo "exports: 36 card functions by name and ordinal, then the 2 host functions"
