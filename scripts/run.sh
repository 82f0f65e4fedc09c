#!/usr/bin/env bash
# Sets up, builds and runs the main job. For now: the throughput benchmarks of the byte-stream
# cores (the pulse sensor decoder and the wireless frame assembler) beside a plain memcpy.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)"
echo "The programs are not built yet; running the byte-stream benchmarks instead."
build/default/bench/bench_byte_streams --benchmark_min_time=0.3
