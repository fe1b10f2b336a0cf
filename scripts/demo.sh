#!/usr/bin/env bash
# The main job: a card-issuing session against simulated devices. A blank
# Watchdata card and a PSAM sit in the reader on COM1 (Watchdata reader
# model), a "三零所" encryption machine listens on loopback; the sicard host
# program loads the card library, fetches the card's keys from the machine
# and issues the card through the library's exported functions; then it
# serves the cardholder (PIN, file write and read, balance) on the new card.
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
"$bin/sicard-sim" new --family watchdata --layout blank --serial 000000001234 \
  "$SICARD_SIM_DIR/COM1/user.json" >/dev/null
"$bin/sicard-sim" new --family psam --terminal 123456789012 "$SICARD_SIM_DIR/COM1/psam.json" >/dev/null
echo "a blank Watchdata card and a PSAM in COM1 (Watchdata reader)"

# The encryption machine prints the port it chose on its first line.
coproc SMSIM { exec "$bin/sicard-smsim" --mode 30 --port 0 --watch-stdin; }
smsim_pid=$SMSIM_PID
read -r banner <&"${SMSIM[0]}"
echo "$banner"
port=${banner##*:}

echo "== keys for the card, diversified by the encryption machine"
keys=$("$bin/sicard" run <<SESSION
ConnectToHostByParm 127.0.0.1 $port 1 2
GetKeyFromSM 2 0002 1122334455667788 NULL -
GetKeyFromSM 2 0003 1122334455667788 NULL -
CloseConnect
SESSION
)
echo "$keys"
dpk=$(echo "$keys" | sed -n 's/^  out 5: //p' | sed -n 1p)
dtk=$(echo "$keys" | sed -n 's/^  out 5: //p' | sed -n 2p)

# The blank card answers to the factory key; the issuer's master key replaces it.
factory_key=515A5654524B4D57504C48786E644753
master_key=00112233445566778899AABBCCDDEEFF

echo "== issuing the card"
"$bin/sicard" run <<SESSION
OpenPort
ReaderReset -
GetResetInfo 000000001234 -
InsertMKey $factory_key $master_key
CreateDF 2 NULL DF01 D15600000501 1024
CreateEF NULL 0000 KEY 0008 0 NULL 0 0 NULL
LoadKey 16 DPK 01 1 0 $dpk 1 -
LoadKey 16 DTK 01 1 0 $dtk 1 -
LoadKey 3 PIN 00 0 3 123456 1 -
CreateEF NULL 0015 BIN 0020 0 NULL 0 0 NULL
CreateEF NULL 0016 LIN 0308 0 NULL 0 0 NULL
CreateED
CreateDF 12 NULL DF01 D15600000501 1024
ClosePort
SESSION

echo "== serving the cardholder"
"$bin/sicard" run <<SESSION
OpenPort
ReaderReset -
SelectPath 3F00\\DF01
VeriPIN 00 123456
SelectPath 3F00\\DF01\\0015
WriteEF 1 0000 4A4F484E
ReadEF 1 0000 04 -
SelectPath 3F00\\DF01
GetBalance 02 -
ClosePort
SESSION

echo "== the issued card"
"$bin/sicard-sim" show "$SICARD_SIM_DIR/COM1/user.json"
