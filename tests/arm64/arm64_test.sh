#!/usr/bin/env bash
# The arm64 build, checked on an amd64 machine through qemu's user-mode emulator: every test of
# the build, the arm64 kestrow-offline printing exactly what the amd64 one prints over the same
# recordings, and the arm64 Debian package (its architecture and Depends, then the package test
# run on it). Tests that start other programs of the build need the kernel to run arm64 programs
# through the emulator (binfmt_misc): registered here when running as root; without it they are
# skipped and named. Emulation shows neither real serial adapters on a board nor real speed.
#
#   tests/arm64/arm64_test.sh [ARM64_BUILD_DIR] [AMD64_BUILD_DIR]   (build/arm64, build/default)
set -euo pipefail
cd "$(dirname "$0")/../.."
arm=$(realpath "${1:-build/arm64}")
native=$(realpath "${2:-build/default}")
emulator=qemu-aarch64-static
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }

if tests/arm64/register_binfmt.sh "$arm/bin/kestrow-offline"; then
  binfmt_ok=1
  echo "arm64 programs run through $emulator (binfmt_misc)"
else
  binfmt_ok=0
  echo "binfmt_misc for arm64 is not available (needs root and the kernel's binfmt_misc):"
  echo "only what the emulator setting alone runs is tested"
fi

# qemu does not emulate the TCGETS2/TCSETS2 requests that set a non-standard baud rate, which
# these two tests ask of a pseudo-terminal.
unemulated='SerialLine.NonStandardBaudAndMissingDevice|SerialLine.EveryFrameFormatIsAccepted'
# Two end-to-end cases hold a real-time budget (a sensor silent 30-35 s on, a line kept full)
# that an emulated program beside other work cannot keep; they run natively in the amd64 step.
unemulated+='|ZintraEndToEnd.SilentSensorIsDrawnSilentThenCleared|ZintraCaptureEndToEnd.ProtocolLogHoldsEveryIntactFrame'
# Every address at USB speed: 12,800 frames a second that an emulated reader cannot keep up with.
unemulated+='|ZintraEndToEnd.EveryAddressOnALineWithoutALimit|ZintraCaptureEndToEnd.EveryAddressOnALineWithoutALimit'
# The broker cases time reconnections and once-a-second states against a real broker.
unemulated+='|ZintraCaptureMqtt[.]'
# Without binfmt_misc, a test cannot start the build's arm64 simulator or capture program.
needs_programs='ZintraDlgThreads.SimulatorEndingMidStream'
echo "-- tests under qemu"
echo "skipped, not emulated or real-time: tests matching $unemulated"
# Many cases wait on the simulator's real time more than they use the emulated processor: twice
# as many run as there are cores.
jobs=$(($(nproc) * 2))
if ((binfmt_ok)); then
  ctest --test-dir "$arm" --output-on-failure -j "$jobs" -E "$unemulated"
else
  echo "skipped, no binfmt_misc: label e2e and $needs_programs"
  ctest --test-dir "$arm" --output-on-failure -j "$jobs" -LE e2e -E "$unemulated|$needs_programs"
fi

echo "-- kestrow-offline on arm64 and amd64 over the same recordings"
# Recordings that move the rate, the gain and the quality verdicts: plain and realistic waves,
# motion, 8-bit and 16-bit samples.
recordings=(
  "plain-8bit:--bpm 72 --duration 40"
  "weak-16bit:--16bit --amplitude 30 --bpm 95 --duration 40"
  "wrist:--realistic --motion 1 --seed 3 --duration 90"
  "wrist-16bit:--16bit --realistic --motion 2 --seed 11 --duration 90"
  "restless:--realistic --motion 4 --seed 7 --noise 6 --duration 120"
)
for entry in "${recordings[@]}"; do
  name=${entry%%:*}
  read -ra options <<<"${entry#*:}"
  "$native/tools/sensor_sim/sensor-sim" pulse "${options[@]}" --write "$scratch/$name.txt" >/dev/null
  for arch in amd64 arm64; do
    if [ $arch = amd64 ]; then run=("$native/bin/kestrow-offline"); else run=("$emulator" "$arm/bin/kestrow-offline"); fi
    QT_QPA_PLATFORM=offscreen "${run[@]}" --restart --csv "$scratch/$name.$arch.csv" "$scratch/$name.txt" \
      >"$scratch/$name.$arch.out" 2>"$scratch/$name.$arch.err" ||
      { cat "$scratch/$name.$arch.err" >&2; fail "$arch kestrow-offline on $name"; }
  done
  cmp -s "$scratch/$name.amd64.out" "$scratch/$name.arm64.out" ||
    { diff "$scratch/$name.amd64.out" "$scratch/$name.arm64.out" | head -20; fail "$name: the output differs"; }
  cmp -s "$scratch/$name.amd64.csv" "$scratch/$name.arm64.csv" ||
    { diff "$scratch/$name.amd64.csv" "$scratch/$name.arm64.csv" | head -20; fail "$name: the table differs"; }
  echo "ok: $name: same $(wc -l <"$scratch/$name.amd64.out") lines and $(wc -l <"$scratch/$name.amd64.csv")-row table; $(tail -n 1 "$scratch/$name.amd64.out")"
done

echo "-- the arm64 package"
(cd "$arm" && cpack -G DEB >/dev/null 2>&1) || (cd "$arm" && cpack -G DEB)
deb=$(ls "$arm"/package/orv_*_arm64.deb) || fail "no orv_<version>_arm64.deb"
[ "$(dpkg-deb -f "$deb" Architecture)" = arm64 ] || fail "Architecture: $(dpkg-deb -f "$deb" Architecture)"
dpkg-deb -x "$deb" "$scratch/root"
file "$scratch/root/usr/bin/kestrow" | grep -q 'ARM aarch64' || fail "the packaged kestrow is not an arm64 program"
# The same libraries by name as the amd64 package's; each resolved for arm64 by dpkg-shlibdeps.
names() { dpkg-deb -f "$1" Depends | tr ',' '\n' | sed 's/(.*)//; s/ //g' | sort; }
native_deb=$(ls "$native"/package/orv_*_amd64.deb 2>/dev/null || true)
if [ -n "$native_deb" ]; then
  diff <(names "$native_deb") <(names "$deb") || fail "Depends differ from the amd64 package's"
fi
echo "ok: $(basename "$deb"): Architecture arm64, Depends: $(dpkg-deb -f "$deb" Depends)"
if ((binfmt_ok)); then
  tests/install/package_test.sh "$arm"
else
  echo "skipped, no binfmt_misc: the package test of the arm64 package"
fi
echo "arm64: all checks passed"
