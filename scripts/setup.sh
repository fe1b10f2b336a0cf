#!/usr/bin/env bash
# Installs, in one round, everything that building, testing, packaging and
# the CI steps of TolvarICCard need on a Debian machine: the compilers and
# libraries, the test frameworks, PC/SC with the virtual readers and its
# tools, what CPack's Debian packages need (dpkg-shlibdeps, file), clang with
# libFuzzer for the fuzz targets, and GTK 3 with a virtual X server, xdotool
# and a CJK font for the desktop front end and its tests. The Windows cross
# build installs its own tool chain and Wine (.ci/windows.sh).
# Safe to run again: only missing packages are installed.
set -euo pipefail

packages=(
  build-essential cmake pkg-config binutils ccache
  libssl-dev openssl
  libgtest-dev libgmock-dev libbenchmark-dev
  nlohmann-json3-dev
  libpcsclite-dev pcscd vsmartcard-vpcd pcsc-tools
  python3 python3-cryptography
  dpkg-dev file
  clang libclang-rt-14-dev
  libgtk-3-dev xvfb xauth xdotool imagemagick fonts-wqy-microhei adwaita-icon-theme
)

missing=()
for package in "${packages[@]}"; do
  dpkg -s "$package" >/dev/null 2>&1 || missing+=("$package")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  apt_get=(apt-get)
elif command -v sudo >/dev/null 2>&1; then
  apt_get=(sudo apt-get)
else
  echo "missing packages and no root rights to install them: ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${apt_get[@]}" update -q
"${apt_get[@]}" install -y -q --no-install-recommends "${missing[@]}"
