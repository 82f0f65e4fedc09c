#!/usr/bin/env bash
# Sets up, builds and runs the main job. For now: the throughput benchmarks of the byte-stream
# cores (the pulse sensor decoder and the wireless frame assembler) beside a plain memcpy.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)"

# scripts/run.sh zintra: the simulator plays a receiver with five sensors on COM4 (one falls
# silent after 2 s) and zintra listens to it; with a display the user works the dialog, without
# one zintra-demo drives it, saves a screenshot and prints the sensors it lists.
if [ "${1:-}" = zintra ]; then
  build/default/tools/sensor_sim/sensor-sim wireless --com 4 \
    --sensor addr=0x1A,battery=85,period=20,samples=20 \
    --sensor addr=0x2B,battery=60,gain=5,period=50,samples=40 \
    --sensor addr=0x3C,battery=42,period=40,samples=16 \
    --sensor addr=0x4D,battery=18,gain=2,period=100,samples=60 \
    --sensor addr=0x5E,battery=97,period=25,samples=10,silent-after=2000 &
  sim=$!
  trap 'kill "$sim" 2>/dev/null; wait "$sim" 2>/dev/null || true' EXIT
  link="${XDG_CONFIG_HOME:-$HOME/.config}/orv/ports/COM4"
  for _ in $(seq 50); do [ -e "$link" ] && break; sleep 0.1; done
  if [ -n "${DISPLAY:-}" ]; then
    build/default/bin/zintra
  else
    QT_QPA_PLATFORM=offscreen build/default/bin/zintra-demo --com 4 --seconds 14 \
      --screenshot build/default/zintra.png
  fi
  exit
fi

echo "The programs are not built yet; running the byte-stream benchmarks instead."
build/default/bench/bench_byte_streams --benchmark_min_time=0.3
