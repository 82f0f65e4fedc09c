#!/usr/bin/env bash
# How zintra's cost grows from 1 to 256 sensors (bench_zintra_scale): the engine, the dialog
# offscreen, the dialog on an X server of its own (Xvfb) and zintra-capture, the simulator and
# the target sharing one core, so that the figures are one core's. Run by hand; never part of
# the tests.
#
#   bench/zintra_scale.sh [seconds per row]           the growth table (default 10 s a row)
#   bench/zintra_scale.sh --soak MINUTES [target]     256 sensors for MINUTES (e.g. 30), the
#                                                     resident size every 30 s
#
# BUILD (default build/default) names the build, CORE (default 12) the core, TARGETS (default
# "engine dialog capture") the targets of the table.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${BUILD:-build/default}")
bench="$build/bench/bench_zintra_scale"
core=${CORE:-12}
[ -x "$bench" ] || { echo "missing $bench: build the default preset first" >&2; exit 1; }
echo "core $core; load $(cut -d' ' -f1-3 /proc/loadavg) (a shared machine varies from run to run)"

if [ "${1:-}" = "--soak" ]; then
  taskset -c "$core" "$bench" "$@" | grep -v '^COM'
  exit 0
fi
seconds=${1:-10}
# The simulator's "COMn -> /dev/pts/m" lines are left out.
targets=${TARGETS:-engine dialog capture}
# shellcheck disable=SC2086
taskset -c "$core" "$bench" "$seconds" $targets | grep -v '^COM'
[[ " $targets " == *" dialog "* ]] || exit 0

command -v Xvfb >/dev/null || { echo "no Xvfb: the dialog on an X server is left out"; exit 0; }
x_pid=""
trap '[ -z "$x_pid" ] || kill "$x_pid" 2>/dev/null || true' EXIT
exec {fd}<> <(:)
Xvfb -displayfd "$fd" -screen 0 1280x1024x24 -nolisten tcp 2>/dev/null &
x_pid=$!
read -r -t 10 display <&"$fd" || { echo "Xvfb did not start" >&2; exit 1; }
echo "the dialog on Xvfb :$display"
DISPLAY=":$display" QT_QPA_PLATFORM=xcb taskset -c "$core" "$bench" "$seconds" dialog | grep -v '^COM' | tail -n +3
