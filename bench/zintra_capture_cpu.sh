#!/bin/sh
# zintra-capture's CPU on a saturated 115200-baud line: sensor-sim plays 20 sensors asking for
# 100 frames/s each (about five times what the line carries) and the tool listens with both
# logs on, then with none. CPU is the tool's user+system time from /proc over the middle of each
# run, as a share of one core; the median of the runs is printed. Run by hand:
#   bench/zintra_capture_cpu.sh [build dir] [runs] [seconds]
set -eu
build=${1:-build/default}
runs=${2:-5}
seconds=${3:-10}
sim=$build/tools/sensor_sim/sensor-sim
capture=$build/bin/zintra-capture
tmp=$(mktemp -d)
export XDG_CONFIG_HOME=$tmp
trap 'kill $simpid 2>/dev/null || true; rm -rf "$tmp"' EXIT
tick=$(getconf CLK_TCK)

sensors=""
i=1
while [ $i -le 20 ]; do
    sensors="$sensors --sensor addr=$i,battery=$((50 + i)),period=10,samples=20"
    i=$((i + 1))
done

# utime + stime of a process, in clock ticks.
cputicks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

# One run: prints "<cpu %> <frames/s>".
run() {
    "$capture" --com 93 --seconds $((seconds + 3)) "$@" >"$tmp/out" 2>&1 &
    pid=$!
    sleep 2
    t0=$(cputicks $pid)
    sleep "$seconds"
    t1=$(cputicks $pid)
    wait $pid
    frames=$(awk '/^time up after/ { print $(NF - 1) }' "$tmp/out")
    elapsed=$(awk '/^time up after/ { print $4 }' "$tmp/out")
    awk -v d=$((t1 - t0)) -v hz="$tick" -v s="$seconds" -v f="$frames" -v total="$elapsed" \
        'BEGIN { printf "%.1f %.0f\n", 100 * d / hz / s, f / total }'
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# shellcheck disable=SC2086
"$sim" wireless --com 93 $sensors >/dev/null 2>&1 &
simpid=$!
sleep 1

for phase in "logs on" "logs off"; do
    : >"$tmp/cpu"
    n=0
    while [ $n -lt "$runs" ]; do
        if [ "$phase" = "logs on" ]; then
            line=$(run --protocol-log "$tmp/pro.txt" --data-log "$tmp/data.txt")
        else
            line=$(run)
        fi
        echo "  $phase run $((n + 1)): cpu ${line% *} % of a core, ${line#* } frames/s"
        echo "${line% *}" >>"$tmp/cpu"
        n=$((n + 1))
    done
    echo "$phase: median $(median <"$tmp/cpu") % of a core over $runs runs of ${seconds} s"
done
