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
  SUDO=""
  if [ "$(id -u)" != 0 ]; then
    # A Debian installed with a root password has no sudo: say what to do
    # instead of failing on the missing command.
    if ! command -v sudo > /dev/null; then
      case $0 in /*) self=$0 ;; *) self=$PWD/$0 ;; esac
      {
        echo "These Debian packages are missing: ${missing[*]}"
        echo "Installing them needs root, and sudo is not installed. Install them as root, then run your"
        echo "command again:"
        echo "    su -c \"bash $(printf '%q' "$self")\""
        echo "or run your command as root, or install sudo as root (su -c \"apt-get install sudo\"), add"
        echo "yourself to group sudo (su -c \"adduser $(id -un) sudo\") and log in again."
      } >&2
      exit 1
    fi
    SUDO=sudo
  fi
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
