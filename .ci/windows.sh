#!/usr/bin/env bash
# CI, Windows: installs the MinGW-w64 i686 cross tool chain and 32-bit Wine
# when missing, builds the Windows folder (scripts/build-windows.sh), checks
# the export tables of the DLL and of the makers' stand-ins, and runs the
# Windows test host under Wine in a throw-away prefix: load and resolve by
# name and ordinal, the DES primitives on CNG, files, the makers' library
# search, messages and dialogs through host callbacks, the purse flow on
# simulated cards with the Linux build's sicard-smsim, the transports (a card
# replaced while powered, pcsc on Wine's winscard.dll and on a test PC/SC
# service with two empty readers), the security-module link on a Winsock
# that does not start, and the native message box,
# question box and dialogs on an Xvfb display.
# Needs the Linux build's sicard-smsim: run after scripts/test.sh (build/),
# or name its folder: .ci/windows.sh [linux build folder]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
linux_build=$(cd "${1:-build}" && pwd)

need=()
command -v i686-w64-mingw32-g++-posix >/dev/null || need+=(g++-mingw-w64-i686 binutils-mingw-w64-i686)
command -v wine >/dev/null || need+=(wine wine32:i386)
command -v Xvfb >/dev/null || need+=(xvfb)
[ -f /usr/include/nlohmann/json.hpp ] || need+=(nlohmann-json3-dev)
if [ ${#need[@]} -gt 0 ]; then
  sudo=; [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo dpkg --add-architecture i386
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${need[@]}"
fi
if [ ! -x "$linux_build/bin/sicard-smsim" ]; then
  cmake --build "$linux_build" --target sicard-smsim -j 2
fi

scripts/build-windows.sh
dist=$root/dist/windows
host_dir=$(mktemp -d)
prefix=$(mktemp -d)
smsim_pid=
xvfb_pid=
cleanup() {
  [ -n "$smsim_pid" ] && kill "$smsim_pid" 2>/dev/null || true
  WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$host_dir" "$prefix"
}
trap cleanup EXIT

echo "== export table"
tests/windows/check-exports.sh "$dist/TolvarICCard.dll" "$dist/TolvarICCard.h"
for maker in WDCRWV:wdcrwv Mwic_32:mwic_32 cr32:cr32 Hnic32:hnic32 genecos:genecos \
             qtzcos:qtzcos CICCard:ciccard CRET_COS:cret_cos TEdll:tedll; do
  tests/windows/check-exports.sh --maker "$dist/${maker%%:*}.dll" "makers/${maker#*:}"
done

# The test host beside the DLLs, as a host program would sit.
cp "$dist"/*.dll "$dist"/*.exe "$dist/keyset.json" "$host_dir/"
cp "${SICARD_WINDOWS_BUILD:-$root/build-windows}/bin/sicard-winhost.exe" "$host_dir/"
export WINEPREFIX=$prefix WINEDEBUG=-all WINEARCH=win32
unset SICARD_INI SICARD_SIM_DIR SICARD_TRANSPORT SICARD_MESSAGE_LOG
# One X server for the whole Wine session: a prefix made without a display
# hangs the first window it later shows.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$host_dir/display" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$host_dir/display" ] && break; sleep 0.2; done
[ -s "$host_dir/display" ] || { echo "Xvfb did not start"; exit 1; }
export DISPLAY=:$(cat "$host_dir/display")
wine wineboot --init >/dev/null 2>&1
drive_c=$prefix/drive_c
host() { (cd "$host_dir" && wine ./sicard-winhost.exe "$@"); }

echo "== load and resolve"
host exports
echo "== sicard.exe as a host"
(cd "$host_dir" && wine ./sicard.exe version) | grep -q '^[0-9]*\.[0-9]*\.[0-9]'
echo "== primitives on CNG"
host primitives
echo "== files and trace"
host files
echo "== security-module link on Winsock"
host link
echo "== host callbacks, C:\\SiCard.ini"
host callbacks
grep -q '^PORT=USB2' "$drive_c/SiCard.ini"

echo "== purse on simulated cards"
mkdir -p "$drive_c/ports/COM1-sim"
export SICARD_KEYSET='C:\ports\keyset.json' SICARD_SIM_DIR='C:\ports' SICARD_INI='C:\ports\SiCard.ini'
cp "$dist/keyset.json" "$drive_c/ports/"
(cd "$host_dir" &&
  wine ./sicard-sim.exe new --family watchdata --layout blank --serial 000000001234 \
    'C:\ports\COM1-sim\user.json' >/dev/null &&
  wine ./sicard-sim.exe new --family psam --terminal 112233445566 \
    'C:\ports\COM1-sim\psam.json' >/dev/null)
printf '[READER]\r\nPORT=COM1\r\nREADERTYPE=1\r\n' > "$drive_c/ports/SiCard.ini"
coproc SMSIM { exec env -u SICARD_KEYSET "$linux_build/bin/sicard-smsim" --mode 30 --port 0 --watch-stdin; }
smsim_pid=$SMSIM_PID
read -r banner <&"${SMSIM[0]}"
host purse "${banner##*:}"
kill "$smsim_pid"; smsim_pid=

echo "== transports: a card replaced while powered, pcsc on winscard.dll"
mkdir -p "$drive_c/ports/COM2-sim"
(cd "$host_dir" && wine ./sicard-sim.exe new --family watchdata --layout sample \
  'C:\ports\COM2-sim\user.json' >/dev/null)
host ports
unset SICARD_KEYSET SICARD_SIM_DIR SICARD_INI

# A case in a copy of the host beside a system DLL of the tests' own (from
# build-windows/bin/test-<dll>/), which Wine takes instead of its own by
# the override given.
host_beside() {  # case dll override
  mkdir "$host_dir/$1"
  cp "$host_dir"/*.dll "$host_dir/sicard-winhost.exe" "$host_dir/$1/"
  cp "${SICARD_WINDOWS_BUILD:-$root/build-windows}/bin/test-$2/$2.dll" "$host_dir/$1/"
  (cd "$host_dir/$1" && WINEDLLOVERRIDES=$3 wine ./sicard-winhost.exe "$1")
}

echo "== pcsc on a PC/SC service with two empty readers"
# Wine's winscard.dll has no service behind it: the test one
# (tests/windows/TestWinscard.cpp) stands in.
host_beside pcsc winscard winscard=n

echo "== security-module link on a Winsock that does not start"
# The test ws2_32.dll (tests/windows/TestWinsock.cpp), whose WSAStartup
# fails. Native first, then built-in: the wineboot a new Wine session
# starts inherits the override and needs the built-in one from its own
# folder.
host_beside winsock ws2_32 ws2_32=n,b

echo "== native message box and dialogs"
host native-ui
echo "Windows: all passed"
