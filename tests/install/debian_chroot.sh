#!/usr/bin/env bash
# A fresh Debian of the given release: debootstraps a minimal root into a scratch folder, then
# inside it either
#  - installs the package with apt, starts both programs (offscreen), works kestrow against the
#    simulator, removes the package and checks that none of its files and none of the packages
#    apt pulled in are left; or
#  - (--checkout) takes this checkout's committed tree and does what a newcomer does: setup.sh,
#    the default build (warnings are errors), the unit tests, and scripts/run.sh, which without a
#    display drives both programs headless against the simulator.
# Needs root, debootstrap and the Debian mirror; takes minutes (the checkout mode a build's time
# more), so scripts/test.sh does not run it. An arm64 package gets an arm64 root, run through
# qemu-user-static (binfmt_misc, registered here): debootstrap's second stage runs inside it.
#
#   tests/install/debian_chroot.sh [--suite bookworm|trixie] [PACKAGE.deb]
#                                         (default: bookworm, build/package/package/orv_*.deb)
#   tests/install/debian_chroot.sh build/arm64/package/orv_*_arm64.deb
#   tests/install/debian_chroot.sh --suite trixie --checkout

# The scripts given to in_root expand their variables inside the root.
# shellcheck disable=SC2016
set -euo pipefail
cd "$(dirname "$0")/../.."
usage() {
  echo "usage: tests/install/debian_chroot.sh [--suite bookworm|trixie] [--checkout | PACKAGE.deb]" >&2
  exit 2
}
suite=bookworm
checkout=0
deb=""
while (($#)); do
  case "$1" in
    --suite)
      (($# > 1)) || usage
      suite=$2
      shift
      ;;
    --checkout) checkout=1 ;;
    -*) usage ;;
    *) deb=$1 ;;
  esac
  shift
done
case "$suite" in bookworm | trixie) ;; *) usage ;; esac
if ((checkout)); then
  [ -z "$deb" ] || usage
  arch=$(dpkg --print-architecture)
else
  deb=$(realpath "${deb:-$(ls build/package/package/orv_*.deb)}")
  arch=$(dpkg-deb -f "$deb" Architecture)
fi
mirror=${ORV_DEBIAN_MIRROR:-http://deb.debian.org/debian}
root=$(mktemp -d "/var/tmp/orv-$suite.XXXXXX")
chmod 755 "$root"  # the chroot's /, which its users must be able to enter
mounted=()
cleanup() {
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount -l "${mounted[i]}" 2>/dev/null || true; done
  rm -rf --one-file-system "$root"
}
trap cleanup EXIT

foreign=()
if [ "$arch" != "$(dpkg --print-architecture)" ]; then
  [ "$arch" = arm64 ] || { echo "no emulator for a $arch root" >&2; exit 1; }
  tests/arm64/register_binfmt.sh || { echo "the kernel cannot run arm64 programs (binfmt_misc)" >&2; exit 1; }
  foreign=(--arch="$arch" --foreign)
fi

started=$SECONDS
echo "-- debootstrap $suite (minbase, $arch) into $root"
debootstrap --variant=minbase "${foreign[@]}" "$suite" "$root" "$mirror" >"$root.log" 2>&1 ||
  { tail -20 "$root.log" >&2; exit 1; }
if ((${#foreign[@]})); then
  chroot "$root" /debootstrap/debootstrap --second-stage >>"$root.log" 2>&1 ||
    { tail -20 "$root.log" >&2; exit 1; }
fi
rm -f "$root.log"
echo "ok: debootstrap in $((SECONDS - started)) s"
# /dev/pts also gives the simulator its pseudo-terminals.
for m in proc sys dev dev/pts; do
  mount --bind "/$m" "$root/$m"
  mounted+=("$root/$m")
done
in_root() {
  chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
    DEBIAN_FRONTEND=noninteractive /bin/bash -euo pipefail -c "$1"
}

if ((checkout)); then
  # What is committed, as a clone would have it: nothing of the work tree's builds or edits.
  mkdir "$root/root/orv"
  git archive HEAD | tar -x -C "$root/root/orv"
  in_root '
cd /root/orv
step() { echo "ok: $1 in $((SECONDS - t)) s"; t=$SECONDS; }
t=$SECONDS
scripts/setup.sh >/tmp/setup.log 2>&1 || { tail -30 /tmp/setup.log; echo "FAILED: scripts/setup.sh"; exit 1; }
step "scripts/setup.sh ($(dpkg-query -W | wc -l) packages installed)"
cmake --preset default >/tmp/build.log 2>&1 &&
  nice cmake --build --preset default -j2 >>/tmp/build.log 2>&1 ||
  { grep -B2 -A12 -m5 -E "error|warning" /tmp/build.log || tail -30 /tmp/build.log; echo "FAILED: the default build"; exit 1; }
step "the default build, warnings as errors"
QT_QPA_PLATFORM=offscreen ctest --test-dir build/default -L unit -j2 --output-on-failure >/tmp/ctest.log 2>&1 ||
  { tail -40 /tmp/ctest.log; echo "FAILED: the unit tests"; exit 1; }
step "the unit tests ($(grep -o "[0-9]*% tests passed.*" /tmp/ctest.log))"
# What a newcomer sees, so a warning a program prints is shown here too.
scripts/run.sh 2>&1 | tee /tmp/run.log
grep -q "^pulse rate" /tmp/run.log || { echo "FAILED: kestrow showed no pulse rate"; exit 1; }
step "scripts/run.sh"
'
  echo "Debian $suite chroot, checkout: all checks passed in $((SECONDS - started)) s"
  exit 0
fi

cp "$deb" "$root/tmp/"
name=$(basename "$deb")
in_root '
apt-get update -qq
# The init and what it recommends, as every installed system has them: Debian 13 marks
# systemd-sysv Protected, so once a Recommends pulled it in apt would never remove it again.
apt-get install -y -qq systemd-sysv >/tmp/init.log 2>&1 || { tail -20 /tmp/init.log; exit 1; }
# All of the fresh system counts as chosen, as debootstrap'"'"'s own packages do, so that autoremove
# weighs only what the package pulled in: on Debian 13 the fresh system'"'"'s own Recommends and
# Suggests (apt'"'"'s ca-certificates, systemd'"'"'s libidn2-0) would otherwise keep some of that.
apt-mark showauto | xargs -r apt-mark manual >/dev/null
dpkg-query -W -f "\${Package}\n" | sort >/tmp/before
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
apt-get autoremove -y -qq --purge -o APT::AutoRemove::RecommendsImportant=false \
  -o APT::AutoRemove::SuggestsImportant=false >/dev/null 2>&1
dpkg-query -W -f "\${Package}\n" | sort | diff /tmp/before - >/tmp/diff || { cat /tmp/diff; echo "FAILED: packages left"; exit 1; }
echo "ok: apt autoremove --purge brought back the fresh system'"'"'s package list"
'
echo "Debian $suite chroot, package: all checks passed in $((SECONDS - started)) s"
