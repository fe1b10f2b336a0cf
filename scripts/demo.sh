#!/usr/bin/env bash
# The main job: a counter session against simulated devices. A Watchdata card
# and a PSAM sit in the reader on COM1 (Watchdata reader model), a "三零所"
# encryption machine listens on loopback; the sicard host program loads the
# card library and runs a session through its exported functions.
# Usage: scripts/demo.sh [build folder]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
bin=$(cd "${1:-build}/bin" && pwd)

work=$(mktemp -d)
smsim_pid=
cleanup() {
  [ -n "$smsim_pid" ] && kill "$smsim_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

export SICARD_SIM_DIR="$work/ports"
export SICARD_INI="$work/SiCard.ini"
export SICARD_MESSAGE_LOG="$work/messages.log"
mkdir -p "$SICARD_SIM_DIR/COM1"
printf '[READER]\nPORT=COM1\nREADERTYPE=1\n' > "$SICARD_INI"

echo "== simulated devices"
"$bin/sicard-sim" new --family watchdata --layout sample --serial 000000001234 \
  "$SICARD_SIM_DIR/COM1/user.json" >/dev/null
"$bin/sicard-sim" new --family psam --terminal 123456789012 "$SICARD_SIM_DIR/COM1/psam.json" >/dev/null
"$bin/sicard-sim" show "$SICARD_SIM_DIR/COM1/user.json" | head -n 8

# The encryption machine prints the port it chose on its first line.
coproc SMSIM { exec "$bin/sicard-smsim" --mode 30 --port 0 --watch-stdin; }
smsim_pid=$SMSIM_PID
read -r banner <&"${SMSIM[0]}"
echo "$banner"
port=${banner##*:}

echo "== counter session"
"$bin/sicard" run <<SESSION
OpenPort
ReaderReset -
GetResetInfo 000000001234 -
SelectPath 3F00\\DF01
ConnectToHostByParm 127.0.0.1 $port 1 2
GetKeyFromSM 2 000A 1122334455667788 NULL -
GetKeyFromSM 1 0001 1122334455667788 8877665544332211 -
CloseConnect
ClosePort
SESSION
