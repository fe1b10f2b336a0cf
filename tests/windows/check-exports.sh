#!/bin/sh
# Reads the export table of TolvarICCard.dll and checks it: the 36 card
# functions of include/TolvarICCard.h under their plain names with ordinals
# 1 to 36 in the byte order of the names, then TolvarSetOperatorUi (37) and
# TolvarVersion (38), and nothing else.
# Usage: check-exports.sh <TolvarICCard.dll> <TolvarICCard.h>
set -eu
dll=$1
header=$2
objdump=${OBJDUMP:-i686-w64-mingw32-objdump}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The card functions as the header declares them, sorted byte-wise.
sed -n 's/^int TOLVAR_CALL \([A-Za-z_]*\)(.*/\1/p' "$header" | grep -v '^Tolvar' |
  LC_ALL=C sort > "$work/names"
count=$(wc -l < "$work/names")
[ "$count" -eq 36 ] || { echo "the header declares $count card functions, not 36"; exit 1; }
awk '{ print NR, $0 }' "$work/names" > "$work/expected"
printf '37 TolvarSetOperatorUi\n38 TolvarVersion\n' >> "$work/expected"

# objdump lists "[index] name" with index = ordinal - base; the base is read too.
"$objdump" -p "$dll" > "$work/dump"
base=$(sed -n 's/^Ordinal Base[[:space:]]*\([0-9]*\)/\1/p' "$work/dump")
sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' "$work/dump" |
  sed -n 's/^[[:space:]]*\[ *\([0-9]*\)\] \(.*\)$/\1 \2/p' |
  awk -v base="$base" '{ print $1 + base, $2 }' | sort -n > "$work/actual"

if ! diff -u "$work/expected" "$work/actual"; then
  echo "FAILED: the export table of $dll differs from the expected one (- expected, + found)"
  exit 1
fi
echo "exports: 36 card functions by name and ordinal, then the 2 host functions"
