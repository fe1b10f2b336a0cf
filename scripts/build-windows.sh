#!/bin/sh
# Builds the Windows folder: dist/windows/ gets TolvarICCard.dll, its import
# library, TolvarICCard.h, the makers' stand-in DLLs under their Windows
# names, sicard.exe, sicard-sim.exe and the simulated scheme's keyset.json.
# Needs the MinGW-w64 i686 cross compilers (Debian: g++-mingw-w64-i686) and
# nlohmann-json's headers (nlohmann-json3-dev). Run again at any time: only
# what changed is rebuilt.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${SICARD_WINDOWS_BUILD:-$root/build-windows}
dist=$root/dist/windows
launcher=
if command -v ccache >/dev/null 2>&1; then
  launcher="-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache"
fi
if [ ! -f "$build/CMakeCache.txt" ]; then
  # shellcheck disable=SC2086
  cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-i686.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DSICARD_BUILD_TESTS=OFF -DSICARD_BUILD_BENCH=OFF $launcher
fi
cmake --build "$build" -j "${SICARD_JOBS:-2}"

mkdir -p "$dist"
cp "$build/bin/TolvarICCard.dll" "$build/lib/libTolvarICCard.dll.a" "$dist/"
cp "$root/include/TolvarICCard.h" "$dist/"
for maker in WDCRWV Mwic_32 cr32 Hnic32 genecos qtzcos CICCard CRET_COS TEdll; do
  cp "$build/bin/$maker.dll" "$dist/"
done
cp "$build/bin/sicard.exe" "$build/bin/sicard-sim.exe" "$dist/"
cp "$root/sim/keyset/keyset.json" "$dist/"
echo "Windows folder: $dist"
