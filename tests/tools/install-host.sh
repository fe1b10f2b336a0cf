#!/usr/bin/env bash
# Installs the build into a temporary prefix with cmake --install and builds a
# tiny host against the installed tree, once through pkg-config and once
# through the CMake package; each host then runs a card reset on a simulated
# port, which needs the stand-ins where the installation put them. The
# installed sicard must find the installed library too.
# Usage: install-host.sh BUILD_FOLDER VERSION C_COMPILER [EXTRA_C_FLAGS]
set -euo pipefail
build=$1 version=$2 cc=$3 flags=${4:-}
here=$(cd "$(dirname "$0")" && pwd)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null

libdir=$(dirname "$(find "$prefix" -name libTolvarICCard.so -print -quit)")
[ -n "$libdir" ] || { echo "no libTolvarICCard.so installed" >&2; exit 1; }
soname=$(readelf -d "$libdir/libTolvarICCard.so" | sed -n 's/.*SONAME.*\[\(.*\)\]/\1/p')
[ "$soname" = "libTolvarICCard.so.${version%%.*}" ] || { echo "SONAME is '$soname'" >&2; exit 1; }
for stand_in in wdcrwv mwic_32 cr32 hnic32 genecos qtzcos ciccard cret_cos tedll; do
  [ -f "$libdir/lib$stand_in.so" ] || { echo "lib$stand_in.so is not beside the library" >&2; exit 1; }
done
for page in sicard sicard-sim sicard-smsim sicard-vicc; do
  [ -f "$prefix/share/man/man1/$page.1" ] || { echo "no manual page $page(1)" >&2; exit 1; }
done

# A simulated Watchdata reader on COM1 with a card, made with the installed tools.
unset SICARD_DRIVER_PATH
export SICARD_SIM_DIR=$work/ports SICARD_INI=$work/SiCard.ini
mkdir -p "$SICARD_SIM_DIR/COM1"
printf '[READER]\nPORT=COM1\nREADERTYPE=1\n' >"$SICARD_INI"
"$prefix/bin/sicard-sim" new --family watchdata "$SICARD_SIM_DIR/COM1/user.json" >/dev/null
[ "$("$prefix/bin/sicard" version)" = "$version" ] || { echo "installed sicard" >&2; exit 1; }

echo "== through pkg-config"
export PKG_CONFIG_PATH=$libdir/pkgconfig
# shellcheck disable=SC2046,SC2086
"$cc" $flags -o "$work/counter-pc" "$here/installed-host/counter.c" \
  $(pkg-config --cflags --libs TolvarICCard) -Wl,-rpath,"$(pkg-config --variable=libdir TolvarICCard)"
[ "$(pkg-config --modversion TolvarICCard)" = "$version" ]
"$work/counter-pc" "$version"

echo "== through find_package(TolvarICCard)"
cmake -S "$here/installed-host" -B "$work/host-build" -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_C_COMPILER="$cc" -DCMAKE_C_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" >/dev/null
cmake --build "$work/host-build" >/dev/null
"$work/host-build/counter" "$version"
