#!/usr/bin/env bash
# Byte-to-screen delay of kestrow's and zintra's live wave, beside cutecom (a serial terminal
# printing hex) showing the same stream, with the CPU and wake-ups of the same runs. Everything
# runs on one core (CORE, default 13): the X servers (Xvfb, software rendering), the programs,
# the simulators and the probes.
#
# The simulator marks a sample about every 300 ms (a random 225-375 ms apart, so marks fall at
# every phase of the programs' timers) with the top value of its width and logs when the mark's
# bytes went into the pseudo-terminal (sensor-sim --marks, CLOCK_MONOTONIC). bench/delay-probe
# watches the window's damage reports and takes the first paint showing the new mark's white
# pixel in a band of the wave panel where the wave itself never reaches. Error: the probe's own
# wake-up (printed as probe lag, under a millisecond), plus a few microseconds between the write
# and the logged time; nothing is attributed by guess (the "ambiguous" count says how many marks
# had two paints that may have drawn them). cutecom's figure is the first change of its output
# area after the write, which may show the bytes before the mark: a lower bound of its delay.
# Marks under the figures' texts are not seen; a run shows how many were.
#
#   bench/delay_bench.sh [runs] [seconds]      defaults: 3 runs of 30 s per scenario
#
# BUILD (default build/default) says which build's programs to measure; ONLY, a pattern, picks
# the scenarios whose name matches it. Run by hand; never part of the tests. The figures are the
# pooled median and 99th percentile over all runs; CPU (share of one core) and wake-ups (context
# switches of all threads) are medians over the runs.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-3}
seconds=${2:-30}
core=${CORE:-13}
build=$(realpath "${BUILD:-build/default}")
sim="$build/tools/sensor_sim/sensor-sim"
probe="$build/bench/delay-probe"

need=()
command -v Xvfb >/dev/null || need+=(xvfb)
command -v xdotool >/dev/null || need+=(xdotool)
command -v cutecom >/dev/null || need+=(cutecom)
# The probe is built only where the X client libraries with the damage extension are.
dpkg-query -W -f='${Status}' libxdamage-dev 2>/dev/null | grep -q 'install ok installed' ||
  need+=(libx11-dev libxdamage-dev)
if [ ${#need[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get install -y "${need[@]}" >/dev/null
fi
if [ ! -x "$probe" ]; then
  cmake "$build" >/dev/null
  cmake --build "$build" --target delay-probe >/dev/null
fi
for f in "$build/bin/kestrow" "$build/bin/zintra" "$sim" "$probe"; do
  [ -x "$f" ] || { echo "missing $f: build the default preset first" >&2; exit 1; }
done

on_core=(taskset -c "$core")
x_first=331
. bench/desktop_session.sh
start_x
xmain=$x_display
start_x
xterm=$x_display

# Starts a simulator on COM<n> logging its marks to FILE and waits for its link; sets sim_pid.
start_marked_sim() {
  local com=$1 marks=$2
  shift 2
  : >"$marks"
  start_sim "$com" "$@" --marks "$marks"
}

# Context switches of all threads of a process.
switches() {
  cat /proc/"$1"/task/*/status 2>/dev/null | awk '/ctxt_switches:/ { c += $2 } END { print c + 0 }'
}

# The bands, in window coordinates, where only a mark draws: kestrow's panel above its upper
# red line (the mark's line from value 201 to 245), left of the pulse rate and amplitude
# texts; zintra's panel from value 210 to 250; cutecom's whole output area.
kestrow_band=25,90,478,130
zintra_band=8,160,974,200
cutecom_band=10,268,655,610

# Probes the program's and cutecom's windows at the same time over the window of $seconds;
# prints "cpu wake-ups cutecom-cpu cutecom-wake-ups" and appends each probe's line to
# $work/lines and the delays to $work/<name>.delays.
probe_both() {
  local name=$1 app=$2 win=$3 band=$4 marks=$5 cmarks=$6 hz a0 s0 c0 cs0
  hz=$(getconf CLK_TCK)
  a0=$(ticks "$app") s0=$(switches "$app") c0=$(ticks "$cute_pid") cs0=$(switches "$cute_pid")
  DISPLAY=$xmain "${on_core[@]}" "$probe" --window "$win" --marks "$marks" --seconds "$seconds" \
    --band "$band" --name "$name" --delays "$work/$name.delays" >>"$work/lines" &
  local p1=$!
  DISPLAY=$xterm "${on_core[@]}" "$probe" --window "$cute_win" --marks "$cmarks" --seconds "$seconds" \
    --band "$cutecom_band" --any-damage --name "cutecom beside $name" \
    --delays "$work/cutecom-$name.delays" >>"$work/lines" &
  local p2=$!
  wait "$p1" "$p2"
  awk -v a="$(($(ticks "$app") - a0))" -v w="$(($(switches "$app") - s0))" \
    -v c="$(($(ticks "$cute_pid") - c0))" -v cw="$(($(switches "$cute_pid") - cs0))" \
    -v hz="$hz" -v s="$seconds" \
    'BEGIN { printf "%.2f %.1f %.2f %.1f\n", 100 * a / hz / s, w / s, 100 * c / hz / s, cw / s }'
}

kestrow_run() {
  start_marked_sim 3 "$work/marks" pulse "$@"
  local ksim=$sim_pid
  start_marked_sim 13 "$work/cmarks" pulse --sampling "$@"
  local csim=$sim_pid
  DISPLAY=$xmain "${on_core[@]}" "$work/app/kestrow" >/dev/null 2>&1 &
  local app=$!
  pids+=("$app")
  local w
  w=$(window_of "$xmain" "$app")
  sleep 1
  click "$xmain" "$w" 734 80  # 打开串口 (COM3 from kestrow.ini)
  sleep 1.5
  click "$xmain" "$w" 651 169  # 开始采样
  start_cutecom 13
  sleep 2
  probe_both kestrow "$app" "$w" "$kestrow_band" "$work/marks" "$work/cmarks"
  stop "$app" "$cute_pid" "$ksim" "$csim"
}

# The strip lists the sensors in the order zintra first heard them: the icon to choose is the
# one whose wave then shows the marks (those of the first sensor given).
pick_marked_sensor() {
  local k
  for k in 0 1 2 3 4; do
    click "$xmain" "$1" $((45 + 80 * k)) 30
    sleep 0.3
    DISPLAY=$xmain "${on_core[@]}" "$probe" --window "$1" --marks "$work/marks" --seconds 1.5 \
      --band "$zintra_band" --name pick | grep -q ', [1-9][0-9]* seen' && return
  done
  echo "no sensor of zintra's strip shows the marks" >&2
  exit 1
}

zintra_run() {
  start_marked_sim 4 "$work/marks" wireless "$@"
  local zsim=$sim_pid
  start_marked_sim 14 "$work/cmarks" wireless "$@"
  local csim=$sim_pid
  DISPLAY=$xmain "${on_core[@]}" "$work/app/zintra" >/dev/null 2>&1 &
  local app=$!
  pids+=("$app")
  local w
  w=$(window_of "$xmain" "$app")
  sleep 1
  click "$xmain" "$w" 207 482  # 打开 (COM4 from zintra.ini)
  sleep 1.5
  pick_marked_sensor "$w"
  start_cutecom 14
  sleep 2
  probe_both zintra "$app" "$w" "$zintra_band" "$work/marks" "$work/cmarks"
  stop "$app" "$cute_pid" "$zsim" "$csim"
}

# The pooled median and 99th percentile of a file of delays, with their count.
pooled() {
  sort -g "$1" | awk '{ v[NR] = $1 } END {
    if (NR == 0) { print "no marks seen"; exit }
    m = v[int(0.5 * (NR - 1) + 1.5)]; p = v[int(0.99 * (NR - 1) + 1.5)]
    printf "median %5.1f ms, 99th percentile %5.1f ms (%d marks)", m, p, NR }'
}

scenario() {
  local name=$1 kind=$2
  shift 2
  [[ "$name" =~ ${ONLY:-.} ]] || return 0
  local rows=()
  : >"$work/lines"
  rm -f "$work/$kind.delays" "$work/cutecom-$kind.delays"
  for _ in $(seq "$runs"); do rows+=("$("${kind}_run" "$@")"); done
  sed 's/^/  /' "$work/lines"
  local col=() i
  for i in 1 2 3 4; do
    col[i]=$(printf '%s\n' "${rows[@]}" | awk -v c="$i" '{print $c}' | median)
  done
  printf '%-40s %s   CPU %5.2f %%, %4.0f wake-ups/s\n' "$name" "$(pooled "$work/$kind.delays")" \
    "${col[1]}" "${col[2]}"
  printf '%-40s %s   CPU %5.2f %%, %4.0f wake-ups/s\n' "  cutecom, same stream (lower bound)" \
    "$(pooled "$work/cutecom-$kind.delays")" "${col[3]}" "${col[4]}"
}

sensors() {
  local i
  for i in $(seq "$1"); do printf -- '--sensor addr=%d,battery=%d,period=%d,samples=20 ' "$i" $((50 + i)) "$2"; done
}

echo "delay benchmark: $runs runs of ${seconds} s each, all on core $core; $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
echo "build: $build"
scenario "kestrow 8-bit 200 samples/s" kestrow
# shellcheck disable=SC2046
scenario "zintra, 5 sensors, the first shown" zintra $(sensors 5 20)
echo "load afterwards $(cut -d' ' -f1-3 /proc/loadavg)"
