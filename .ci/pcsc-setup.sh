#!/usr/bin/env bash
# Prepares PC/SC for the end-to-end tests: installs pcscd, the vpcd virtual
# reader driver and the PC/SC client library (plus the JSON library the card
# simulator is built with), then starts pcscd in the background and waits
# until it answers. Safe to run again: an installed package is kept and a
# running pcscd is left alone.
set -euo pipefail

packages=(pcscd vsmartcard-vpcd libpcsclite-dev pcsc-tools nlohmann-json3-dev)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "pcsc-setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

socket=/run/pcscd/pcscd.comm

# True when pcscd answers on its socket and lists readers (pcsc_scan -r lists
# them once and exits).
serving() {
  [[ -S $socket ]] && timeout 5 pcsc_scan -r >/dev/null 2>&1
}

# True when a pcscd process exists (read from /proc: no tool needed).
running() {
  local comm
  for comm in /proc/[0-9]*/comm; do
    [[ $(cat "$comm" 2>/dev/null) == pcscd ]] && return 0
  done
  return 1
}

if serving; then
  echo "pcsc-setup: pcscd already serving"
elif running; then
  echo "pcsc-setup: pcscd is starting"
else
  mkdir -p /run/pcscd
  rm -f "$socket"  # left by a pcscd that is gone
  log=${PCSCD_LOG:-/tmp/pcscd.log}
  # -f keeps it in the foreground of its own background job (no daemon fork,
  # no auto-exit when idle); setsid detaches it from this script's session.
  setsid pcscd -f >"$log" 2>&1 < /dev/null &
  echo "pcsc-setup: started pcscd (pid $!, log $log)"
fi

for _ in $(seq 1 50); do
  if serving; then
    echo "pcsc-setup: pcscd is serving"
    pcsc_scan -r 2>/dev/null || true
    exit 0
  fi
  sleep 0.2
done
echo "pcsc-setup: pcscd did not come up; see ${PCSCD_LOG:-/tmp/pcscd.log}" >&2
exit 1
