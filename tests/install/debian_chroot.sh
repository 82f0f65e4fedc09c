#!/usr/bin/env bash
# The package on a fresh Debian 12: debootstraps a minimal bookworm into a scratch folder, then
# inside it installs the package with apt, starts both programs (offscreen), works kestrow against
# the simulator, removes the package and checks that none of its files and none of the packages
# apt pulled in are left. Needs root, debootstrap and the Debian mirror; takes a few minutes, so
# scripts/test.sh does not run it. An arm64 package gets an arm64 root, run through qemu-user-static
# (binfmt_misc, registered here): debootstrap's second stage runs inside it.
#
#   tests/install/debian12_chroot.sh [PACKAGE.deb]     (default: build/package/package/orv_*.deb)
#   tests/install/debian12_chroot.sh build/arm64/package/orv_*_arm64.deb
set -euo pipefail
cd "$(dirname "$0")/../.."
deb=$(realpath "${1:-$(ls build/package/package/orv_*.deb)}")
mirror=${ORV_DEBIAN_MIRROR:-http://deb.debian.org/debian}
root=$(mktemp -d /var/tmp/orv-bookworm.XXXXXX)
chmod 755 "$root"  # the chroot's /, which its users must be able to enter
mounted=()
cleanup() {
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount -l "${mounted[i]}" 2>/dev/null || true; done
  rm -rf --one-file-system "$root"
}
trap cleanup EXIT

arch=$(dpkg-deb -f "$deb" Architecture)
foreign=()
if [ "$arch" != "$(dpkg --print-architecture)" ]; then
  [ "$arch" = arm64 ] || { echo "no emulator for a $arch root" >&2; exit 1; }
  tests/arm64/register_binfmt.sh || { echo "the kernel cannot run arm64 programs (binfmt_misc)" >&2; exit 1; }
  foreign=(--arch="$arch" --foreign)
fi

echo "-- debootstrap bookworm (minbase, $arch) into $root"
debootstrap --variant=minbase "${foreign[@]}" bookworm "$root" "$mirror" >"$root.log" 2>&1 ||
  { tail -20 "$root.log" >&2; exit 1; }
if ((${#foreign[@]})); then
  chroot "$root" /debootstrap/debootstrap --second-stage >>"$root.log" 2>&1 ||
    { tail -20 "$root.log" >&2; exit 1; }
fi
rm -f "$root.log"
for m in proc sys dev dev/pts; do
  mount --bind "/$m" "$root/$m"
  mounted+=("$root/$m")
done
cp "$deb" "$root/tmp/"
name=$(basename "$deb")

chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
  DEBIAN_FRONTEND=noninteractive /bin/bash -euo pipefail -c '
dpkg-query -W -f "\${Package}\n" | sort >/tmp/before
apt-get update -qq
apt-get install -y -qq "./tmp/'"$name"'" >/tmp/install.log 2>&1 || { tail -20 /tmp/install.log; exit 1; }
echo "ok: apt install ./'"$name"' ($(dpkg-query -W -f "\${Package}\n" | sort | comm -13 /tmp/before - | wc -l) packages)"
dpkg -L orv | sort >/tmp/files

# A user in the dialout group, as the description asks.
useradd -m -G dialout maker
as_maker() { su -l maker -s /bin/bash -c "QT_QPA_PLATFORM=offscreen $*"; }
for p in kestrow zintra; do
  set +e
  as_maker "timeout 5 $p" >/tmp/$p.log 2>&1
  status=$?
  set -e
  [ $status -eq 124 ] || { cat /tmp/$p.log; echo "FAILED: $p ended with $status"; exit 1; }
  echo "ok: $p started and was still running after 5 s"
done
as_maker "sensor-sim pulse --bpm 72 --com 3 >/dev/null 2>&1 & sim=\$!; sleep 1; kestrow-headless --com 3 --png shot.png --timeout 50; status=\$?; kill \$sim; exit \$status" >/tmp/headless.log 2>&1 ||
  { cat /tmp/headless.log; exit 1; }
echo "ok: kestrow-headless against sensor-sim: $(grep "^pulse rate" /tmp/headless.log)"
ls /home/maker/.config/orv/kestrow.ini /home/maker/.local/state/orv/KestrowDlg.txt >/dev/null
echo "ok: settings and debug file in the user'"'"'s folders"

apt-get remove -y -qq orv >/dev/null 2>&1
left=$(while read -r f; do [ -d "$f" ] || [ ! -e "$f" ] || echo "$f"; done </tmp/files)
[ -z "$left" ] || { echo "FAILED: left behind: $left"; exit 1; }
! ls -d /usr/lib/*/orv >/dev/null 2>&1 || { echo "FAILED: the private library folder is left"; exit 1; }
dpkg-query -W -f "\${Status}\n" orv 2>/dev/null | grep -q "not-installed" || ! dpkg-query -W orv >/dev/null 2>&1 ||
  { echo "FAILED: dpkg still lists orv: $(dpkg-query -W -f "\${Status}" orv)"; exit 1; }
echo "ok: apt remove left none of the package'"'"'s $(wc -l </tmp/files) paths, not its private folder and no dpkg record"
apt-get autoremove -y -qq --purge >/dev/null 2>&1
dpkg-query -W -f "\${Package}\n" | sort | diff /tmp/before - >/tmp/diff || { cat /tmp/diff; echo "FAILED: packages left"; exit 1; }
echo "ok: apt autoremove --purge brought back the fresh system'"'"'s package list"
'
echo "Debian 12 chroot: all checks passed"
