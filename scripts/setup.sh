#!/usr/bin/env bash
# Installs what building, testing and running need on Debian 12 (idempotent, quick when done).
#
#   scripts/setup.sh           the native build
#   scripts/setup.sh --arm64   also the arm64 cross build and its tests: the cross compiler,
#                              Debian's arm64 libraries beside the native ones, qemu
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev libgl-dev libudev-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev clang-format
  fonts-arphic-uming xvfb xauth
  desktop-file-utils appstream appstream-compose dpkg-dev file help2man lintian
  qt6-l10n-tools
  libedf-dev python3-mne libmosquitto-dev mosquitto
)
arm64=0
if [ "${1:-}" = --arm64 ]; then
  arm64=1
  packages+=(
    g++-aarch64-linux-gnu qemu-user-static
    qt6-base-dev:arm64 libgl-dev:arm64 libudev-dev:arm64 libgtest-dev:arm64 libgmock-dev:arm64
    libedf-dev:arm64 libmosquitto-dev:arm64
  )
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO=sudo
  export DEBIAN_FRONTEND=noninteractive
  # A library installed for both architectures must be the same version in both, so apt may
  # bring some native libraries to the current point release as well.
  if ((arm64)) && ! dpkg --print-foreign-architectures | grep -qx arm64; then
    $SUDO dpkg --add-architecture arm64
  fi
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
