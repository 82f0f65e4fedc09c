#!/usr/bin/env bash
# Sets up, builds and runs the main job: the pulse sensor simulator on COM3 and kestrow against
# it. With a display the user works the dialog; without one a driver works it through its own
# handlers (open, start, automatic gain, automatic stop), saves a screenshot and prints what the
# dialog showed.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)"

build=build/default
# A port map of the demo's own, so the simulator's COM3 never meets a link of the user's.
XDG_CONFIG_HOME=$(mktemp -d)
export XDG_CONFIG_HOME
"$build/tools/sensor_sim/sensor-sim" pulse --com 3 --bpm 72 &
sim=$!
trap 'kill "$sim" 2>/dev/null || true; wait "$sim" 2>/dev/null || true; rm -rf "$XDG_CONFIG_HOME"' EXIT
for _ in $(seq 50); do
  [ -L "$XDG_CONFIG_HOME/orv/ports/COM3" ] && break
  sleep 0.1
done

if [ -n "${DISPLAY:-}" ]; then
  echo "kestrow: choose COM3, press 打开串口, then 开始采样 (the simulator plays a 72 bpm pulse)."
  "$build/bin/kestrow"
else
  echo "No display: kestrow runs offscreen, driven through its own handlers."
  QT_QPA_PLATFORM=offscreen "$build/bin/kestrow-headless" --com 3 --png "$build/kestrow-demo.png"
fi
