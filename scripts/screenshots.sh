#!/usr/bin/env bash
# Screenshots of both dialogs in both languages, taken offscreen by the headless drivers against
# the simulator, into docs/img/ (kestrow-en.png, kestrow-zh.png, zintra-en.png, zintra-zh.png),
# kestrow with the robust pulse rate chosen in its system menu (kestrow-robust-en.png,
# kestrow-robust-zh.png), and kestrow showing live heart-rate variability once trusted, its system
# menu open (kestrow-hrv-en.png, kestrow-hrv-zh.png; about a minute each).
# Needs a build (cmake --build --preset default --target kestrow-headless zintra-headless sensor-sim
# orv_translations).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/default}
out=docs/img
XDG_CONFIG_HOME=$(mktemp -d)
export XDG_CONFIG_HOME QT_QPA_PLATFORM=offscreen
sim_program=$build/tools/sensor_sim/sensor-sim sim_output=/dev/null
# shellcheck source=scripts/sim.sh
source scripts/sim.sh
trap 'stop_sim; rm -rf "$XDG_CONFIG_HOME"' EXIT

for lang in en_US.UTF-8 zh_CN.UTF-8; do
  short=${lang%%_*}
  start_sim 3 pulse --bpm 72
  env -u LC_ALL -u LC_MESSAGES -u LANGUAGE LANG=$lang \
    "$build/bin/kestrow-headless" --com 3 --timeout 20 --png "$out/kestrow-$short.png" >/dev/null
  stop_sim
  start_sim 3 pulse --bpm 72
  env -u LC_ALL -u LC_MESSAGES -u LANGUAGE LANG=$lang \
    "$build/bin/kestrow-headless" --com 3 --timeout 20 --robust --show-menu \
    --png "$out/kestrow-robust-$short.png" >/dev/null
  stop_sim
  start_sim 3 pulse --bpm 72 --hrv-sdnn 45 --hrv-rmssd 35
  env -u LC_ALL -u LC_MESSAGES -u LANGUAGE LANG=$lang \
    "$build/bin/kestrow-headless" --com 3 --timeout 150 --hrv --show-menu \
    --png "$out/kestrow-hrv-$short.png" >/dev/null
  stop_sim
  start_sim 4 wireless \
    --sensor addr=0x1A,battery=85,period=20,samples=20 \
    --sensor addr=0x2B,battery=60,gain=5,period=50,samples=40 \
    --sensor addr=0x3C,battery=42,period=40,samples=16
  env -u LC_ALL -u LC_MESSAGES -u LANGUAGE LANG=$lang \
    "$build/bin/zintra-headless" --com 4 --seconds 6 --screenshot "$out/zintra-$short.png" >/dev/null
  stop_sim
done
ls -l "$out"/kestrow-*.png "$out"/zintra-*.png
