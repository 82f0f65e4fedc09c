#!/usr/bin/env bash
# Installs what building, testing and running need on Debian 12 (bookworm) or 13 (trixie)
# (idempotent, quick when done).
#
#   scripts/setup.sh             the native build
#   scripts/setup.sh --arm64     also the arm64 cross build and its tests: the cross compiler,
#                                Debian's arm64 libraries beside the native ones, qemu
#   scripts/setup.sh --windows   also the mingw-w64 cross compilers and Wine, for the Windows
#                                builds, their tests and the installer
# The options may be given together.
set -euo pipefail
# The sanitizers' and fuzzers' runtime belongs to the release's own clang.
codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
case "$codename" in
  bookworm) llvm=14 ;;
  trixie) llvm=19 ;;
  *)
    echo "scripts/setup.sh: Debian 12 (bookworm) or 13 (trixie) is needed; this is '${codename:-unknown}'" >&2
    exit 2
    ;;
esac
packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev libgl-dev libudev-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang "libclang-rt-$llvm-dev" clang-format
  fonts-arphic-uming xvfb xauth
  desktop-file-utils appstream appstream-compose dpkg-dev file help2man lintian
  qt6-l10n-tools qt6-translations-l10n
  libedf-dev python3-mne libmosquitto-dev mosquitto
)
arm64=0
for option in "$@"; do
  case "$option" in
    --arm64)
      arm64=1
      packages+=(
        g++-aarch64-linux-gnu qemu-user-static
        qt6-base-dev:arm64 libgl-dev:arm64 libudev-dev:arm64 libgtest-dev:arm64 libgmock-dev:arm64
        libedf-dev:arm64 libmosquitto-dev:arm64
      )
      ;;
    --windows)
      # The posix thread model: the win32 one has no std::thread or std::mutex in GCC 12.
      packages+=(g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix wine wine64)
      # The installer, and the dialogs' test: driving, screenshots of the virtual display.
      packages+=(nsis xdotool x11-apps netpbm unzip)
      ;;
    *)
      echo "usage: scripts/setup.sh [--arm64] [--windows]" >&2
      exit 2
      ;;
  esac
done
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
  # Unpacking without a sync per file is quicker (a tenth to a third here); a crash halfway
  # leaves packages to reinstall, which the next run does.
  $SUDO apt-get install -y -qq --no-install-recommends -o Dpkg::Options::=--force-unsafe-io \
    "${missing[@]}"
fi
