#!/usr/bin/env bash
# Sets up, builds and runs the main job: the sensor simulator and the programs against it.
#
#   scripts/run.sh           kestrow, then zintra
#   scripts/run.sh kestrow   the pulse simulator on COM3 and kestrow
#   scripts/run.sh zintra    a receiver with five sensors on COM4 (one falls silent after 2 s)
#                            and zintra
#
# With a display the user works each dialog. Without one a driver works it through its own
# handlers, saves a screenshot under build/default/ and prints what the dialog showed.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset default >/dev/null
# What the demo runs and the tools the README uses next; the tests and benchmarks are
# scripts/test.sh's to build.
cmake --build --preset default -j "$(nproc)" \
  --target sensor-sim kestrow kestrow-headless zintra zintra-headless OrvFilter \
  kestrow-offline zintra-capture orv_translations

build=build/default
which=${1:-all}
# A port map of the demo's own, so the simulator's links never meet the user's.
XDG_CONFIG_HOME=$(mktemp -d)
export XDG_CONFIG_HOME
sim_program=$build/tools/sensor_sim/sensor-sim
# shellcheck source=scripts/sim.sh
source scripts/sim.sh
trap 'stop_sim; rm -rf "$XDG_CONFIG_HOME"' EXIT

run_kestrow() {
  start_sim 3 pulse --bpm 72
  if [ -n "${DISPLAY:-}" ]; then
    echo "kestrow: choose COM3, press 打开串口, then 开始采样 (the simulator plays a 72 bpm pulse)."
    "$build/bin/kestrow"
  else
    echo "No display: kestrow runs offscreen, driven through its own handlers."
    QT_QPA_PLATFORM=offscreen "$build/bin/kestrow-headless" --com 3 --png "$build/kestrow-demo.png"
  fi
  stop_sim
}

run_zintra() {
  start_sim 4 wireless \
    --sensor addr=0x1A,battery=85,period=20,samples=20 \
    --sensor addr=0x2B,battery=60,gain=5,period=50,samples=40 \
    --sensor addr=0x3C,battery=42,period=40,samples=16 \
    --sensor addr=0x4D,battery=18,gain=2,period=100,samples=60 \
    --sensor addr=0x5E,battery=97,period=25,samples=10,silent-after=2000
  if [ -n "${DISPLAY:-}" ]; then
    echo "zintra: choose COM4 and press 打开; click a sensor to see its wave."
    "$build/bin/zintra"
  else
    echo "No display: zintra runs offscreen, driven through its own handlers."
    QT_QPA_PLATFORM=offscreen "$build/bin/zintra-headless" --com 4 --seconds 14 \
      --screenshot "$build/zintra-demo.png"
  fi
  stop_sim
}

case "$which" in
  kestrow) run_kestrow ;;
  zintra) run_zintra ;;
  all) run_kestrow; echo; run_zintra ;;
  *) echo "usage: scripts/run.sh [kestrow|zintra]" >&2; exit 2 ;;
esac
echo
echo "Built here, without installing: the programs in $build/bin/ (kestrow, zintra,"
echo "kestrow-offline, zintra-capture, kestrow-headless, zintra-headless), the simulator as"
echo "$sim_program."
