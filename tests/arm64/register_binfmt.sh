#!/usr/bin/env bash
# Lets the kernel run arm64 programs through qemu-user-static (binfmt_misc), as root: mounts
# binfmt_misc when it is not, registers qemu-user-static's own entry when it is missing, and
# checks that an arm64 program given as argument runs. Its entry keeps the emulator open (F),
# so it serves inside a chroot as well. Exits 1 when the kernel cannot be made to.
#
#   tests/arm64/register_binfmt.sh [ARM64_PROGRAM]
set -euo pipefail
binfmt=/proc/sys/fs/binfmt_misc
entry=/usr/lib/binfmt.d/qemu-aarch64.conf
[ "$(id -u)" -eq 0 ] || exit 1
[ -e "$binfmt/register" ] || mount -t binfmt_misc binfmt_misc "$binfmt" 2>/dev/null || exit 1
if [ ! -e "$binfmt/qemu-aarch64" ]; then
  [ -r "$entry" ] || exit 1
  cat "$entry" >"$binfmt/register" 2>/dev/null || exit 1
fi
echo 1 >"$binfmt/qemu-aarch64" 2>/dev/null || exit 1
[ -z "${1:-}" ] || "$1" --version >/dev/null 2>&1
