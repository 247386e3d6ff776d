#!/bin/bash
# Installs the Debian 12 packages that building, testing and running need.
set -euo pipefail
PKGS=(build-essential cmake ninja-build qtbase5-dev qtbase5-private-dev libqwt-qt5-dev libgtest-dev libgmock-dev
      libbenchmark-dev libqt5svg5 libssl-dev 7zip python3 xvfb xauth fonts-dejavu-core iproute2 util-linux clang
      libclang-rt-14-dev)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""; [ "$(id -u)" = 0 ] || SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
