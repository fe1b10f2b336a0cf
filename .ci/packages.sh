#!/usr/bin/env bash
# CI: builds the Debian packages with CPack (prefix /usr, no tests or
# benchmarks, in build-packages/), checks that there are the three of them,
# installs them and runs the main job from the installed files.
# As root the packages are installed with dpkg -i and purged again at the end
# (so that later steps do not find the stand-ins in the system's library
# folder); otherwise, or with SICARD_PACKAGES_EXTRACT=1, they are unpacked
# into a temporary root with dpkg -x and run from there.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
folder=${SICARD_PACKAGE_DIR:-build-packages}
scripts/build.sh "$folder" -DCMAKE_INSTALL_PREFIX=/usr -DSICARD_BUILD_TESTS=OFF \
  -DSICARD_BUILD_BENCH=OFF
rm -rf "$folder/packages"
(cd "$folder" && cpack -G DEB >/dev/null)

shopt -s nullglob
debs=("$folder"/packages/*.deb)
if [ ${#debs[@]} -ne 3 ]; then
  echo "packages: expected 3 packages, made ${#debs[@]}: ${debs[*]}" >&2
  exit 1
fi
for deb in "${debs[@]}"; do
  echo "== $(dpkg-deb -f "$deb" Package) $(dpkg-deb -f "$deb" Version): $(dpkg-deb -f "$deb" Depends)"
done

unset SICARD_DRIVER_PATH SICARD_KEYSET
names=(tolvariccard-tools libtolvariccard-dev libtolvariccard0)
if [ "$(id -u)" -eq 0 ] && [ -z "${SICARD_PACKAGES_EXTRACT:-}" ]; then
  for name in "${names[@]}"; do
    if dpkg-query -W -f='${Status}' "$name" 2>/dev/null | grep -q "install ok installed"; then
      echo "packages: $name is installed already; remove it first" >&2
      exit 1
    fi
  done
  trap 'dpkg --purge "${names[@]}" >/dev/null' EXIT
  dpkg -i "${debs[@]}"
  root=
else
  root=$(mktemp -d)
  trap 'rm -rf "$root"' EXIT
  for deb in "${debs[@]}"; do
    dpkg -x "$deb" "$root"
  done
  # The programs look for the key set where the package puts it under /usr.
  export SICARD_KEYSET=$root/usr/share/sicard/keyset.json
fi

echo "== the main job from the installed files"
bash "$root/usr/share/sicard/demo.sh" "$root/usr/bin"
echo "packages: built, installed and the main job ran from them"
