#!/usr/bin/env bash
# Installs what building, testing and running need on Debian 12 (idempotent, quick when done).
# With --windows also the mingw-w64 cross compilers and Wine, for the Windows build and its tests.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev libgl-dev libudev-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev clang-format
  fonts-arphic-uming xvfb xauth
  desktop-file-utils appstream dpkg-dev file
)
if [ "${1:-}" = "--windows" ]; then
  # The posix thread model: the win32 one has no std::thread or std::mutex in GCC 12.
  packages+=(g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix wine wine64)
  # The installer, and the dialogs' test: driving, screenshots of the virtual display.
  packages+=(nsis xdotool x11-apps netpbm unzip)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO=sudo
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
