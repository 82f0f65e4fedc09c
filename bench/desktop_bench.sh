#!/usr/bin/env bash
# CPU and wake-ups of kestrow and zintra as users run them: a real X server (Xvfb, software
# rendering), the simulator on a pseudo-terminal, each dialog worked with the mouse through
# xdotool, and the same simulator stream shown at the same time in cutecom (a serial terminal
# printing hex) on an X server of its own. Each figure is the median over the runs of the share
# of one core a process took over the window (from /proc/<pid>/stat) and of its wake-ups per
# second: the voluntary and involuntary context switches of all its threads, from
# /proc/<pid>/task/*/status. The per-thread wake-ups and CPU shares follow each scenario's line.
# Two "floor" lines end the output: what a bare repainted widget and a bare woken thread cost on
# this machine in the same session (bench/desktop_floor.cpp), the least the programs could take.
# Run by hand; never part of the tests.
#
#   bench/desktop_bench.sh [runs] [seconds]      defaults: 5 runs of 20 s per scenario
#
#
# A window's average hides a second that costs five times the others, so each second of each
# window is measured too (bench/cpu_timeline.cpp: the process from /proc/<pid>/stat, each thread
# from its schedstat). Beside each median stand the worst second of all runs and the share of
# seconds above twice the median second; a "per second" line per program then gives the spread
# of the windows (highest over lowest) and the worst second over the median second, and the
# thread breakdown of the program's worst second ("unseen" is CPU of threads that started or
# ended within that second), with the X server, the simulator and the cores in it.
#
# BUILD (default build/default) says which build's programs to measure; ONLY, a pattern,
# picks the scenarios whose name matches it; CORES, a cpu list such as 12-14, runs the whole
# benchmark (X servers, programs, simulators, cutecom) on those cores only and adds their busy
# time from /proc/stat to each second, so another process on the machine cannot take part in a
# burst unseen; TIMELINE, a folder, keeps each run's timeline there (<scenario>.<run>.txt, lines
# as bench/cpu_timeline.cpp prints them) and prints each run's seconds; PROFILE, a file name
# prefix, has perf sample each window (call graphs, timestamps of the monotonic clock as in the
# timeline's T lines, PREFIX.<program's pid>.data; read with perf report or perf script): the
# measured program, or with CORES everything on those cores.
# The machine's load is printed with the figures: on a shared machine they vary from run to run.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -n "${CORES:-}" ] && [ -z "${ORV_BENCH_PINNED:-}" ]; then
  ORV_BENCH_PINNED=1 exec taskset -c "$CORES" "$0" "$@"
fi
runs=${1:-5}
seconds=${2:-20}
build=$(realpath "${BUILD:-build/default}")
sim="$build/tools/sensor_sim/sensor-sim"
floor_bin="$build/bench/desktop-floor"
timeline_bin="$build/bench/cpu-timeline"
for f in "$build/bin/kestrow" "$build/bin/zintra" "$sim" "$floor_bin" "$timeline_bin"; do
  [ -x "$f" ] || { echo "missing $f: build the default preset first" >&2; exit 1; }
done

need=()
command -v Xvfb >/dev/null || need+=(xvfb)
command -v xdotool >/dev/null || need+=(xdotool)
command -v cutecom >/dev/null || need+=(cutecom)
[ -z "${PROFILE:-}" ] || command -v perf >/dev/null || need+=(linux-perf)
if [ ${#need[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get install -y "${need[@]}" >/dev/null
fi

. bench/desktop_session.sh
# One for the programs measured, one for cutecom, so each X server's share is its client's.
start_x
xmain=$x_display xmain_pid=$x_pid
start_x
xterm=$x_display xterm_pid=$x_pid

# Context switches and CPU clock ticks of every thread of a process, one "tid name count
# ticks" line each.
switches() {
  local t
  for t in /proc/"$1"/task/*; do
    awk -v tid="${t##*/}" -v ticks="$(ticks "$1/task/${t##*/}")" '/^Name:/ { n = $0; sub(/^Name:[ \t]*/, "", n); gsub(/[ \t]/, "_", n) } /ctxt_switches:/ { c += $2 }
      END { if (n != "") print tid, n, c, ticks }' "$t/status" 2>/dev/null || true
  done
}

# Over the window: the percent of one core each pid took, then the wake-ups per second of the
# first and third pid (the program and cutecom): prints "cpu... wake wake" on one line. The
# per-thread wake-ups and CPU of those two, as "who thread rate percent" lines, go to
# $threads_out.
measure() {
  local hz before=() after=() p i out=""
  hz=$(getconf CLK_TCK)
  local app_before cute_before timeline
  for p in "${@:1:4}"; do before+=("$(ticks "$p")"); done
  app_before=$(switches "$1")
  cute_before=$(switches "$3")
  "$timeline_bin" "$seconds" "${CORES:--}" "app=$1" "X=$2" "cutecom=$3" "Xcute=$4" \
    "sim=$5" "simcute=$6" >"$timelines/$(date +%s%N)" &
  timeline=$!
  if [ -n "${PROFILE:-}" ]; then
    local target=(-p "$1")
    [ -z "${CORES:-}" ] || target=(-a -C "$CORES")
    perf record -q -F 997 -g -k CLOCK_MONOTONIC "${target[@]}" -o "$PROFILE.$1.data" \
      -- sleep "$seconds" >/dev/null 2>&1
  else
    sleep "$seconds"
  fi
  wait "$timeline"
  for p in "${@:1:4}"; do after+=("$(ticks "$p")"); done
  for i in "${!after[@]}"; do
    out+=$(awk -v a="${before[$i]}" -v b="${after[$i]}" -v hz="$hz" -v s="$seconds" \
      'BEGIN { printf "%.2f ", 100 * (b - a) / hz / s }')
  done
  local who
  for who in app cute; do
    local b a
    if [ "$who" = app ]; then b=$app_before a=$(switches "$1"); else b=$cute_before a=$(switches "$3"); fi
    # Threads present at both ends; rates summed over threads of the same name.
    out+=$(awk -v who="$who" -v s="$seconds" -v hz="$hz" -v out="$threads_out" '
      NR == FNR { start[$1] = $3; startTicks[$1] = $4; next }
      ($1 in start) { r = ($3 - start[$1]) / s; total += r; byname[$2] += r
                      cpu[$2] += 100 * ($4 - startTicks[$1]) / hz / s }
      END { for (n in byname) printf "%s %s %.1f %.2f\n", who, n, byname[n], cpu[n] >> out
            printf "%.1f ", total }' <(echo "$b") <(echo "$a"))
  done
  echo "$out"
}

# One run of a kestrow scenario: sim arguments, then "visible" or "unmapped".
kestrow_run() {
  local shown=$1
  shift
  start_sim 3 pulse "$@"
  local ksim=$sim_pid
  start_sim 13 pulse --sampling "$@"
  local csim=$sim_pid
  DISPLAY=$xmain "$work/app/kestrow" >/dev/null 2>&1 &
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
  [ "$shown" = unmapped ] && DISPLAY=$xmain xdotool windowunmap "$w"
  measure "$app" "${xmain_pid}" "$cute_pid" "${xterm_pid}" "$ksim" "$csim"
  stop "$app" "$cute_pid" "$ksim" "$csim"
}

# One run of a zintra scenario: sim arguments.
zintra_run() {
  start_sim 4 wireless "$@"
  local zsim=$sim_pid
  start_sim 14 wireless "$@"
  local csim=$sim_pid
  DISPLAY=$xmain "$work/app/zintra" >/dev/null 2>&1 &
  local app=$!
  pids+=("$app")
  local w
  w=$(window_of "$xmain" "$app")
  sleep 1
  click "$xmain" "$w" 207 482  # 打开 (COM4 from zintra.ini)
  sleep 1.5
  click "$xmain" "$w" 45 30  # the first sensor of the strip: its wave is shown
  start_cutecom 14
  sleep 2
  measure "$app" "${xmain_pid}" "$cute_pid" "${xterm_pid}" "$zsim" "$csim"
  stop "$app" "$cute_pid" "$zsim" "$csim"
}


# The seconds of one process (a timeline label) over the scenario's runs, in percent of a core:
# "median worst share lowest highest", share being the percent of seconds above twice the
# median second, lowest and highest the least and the most costly run's whole window.
second_figures() {
  local med
  med=$(awk -v l="$1" '$1 == "P" && $3 == l { print $4 / 10 }' "$timelines"/* | median)
  awk -v l="$1" -v med="$med" '$1 == "P" && $3 == l {
      v = $4 / 10; n++; if (v > worst) worst = v; if (v > 2 * med) over++
      win[FILENAME] += v; secs[FILENAME]++ }
    END { lo = -1; for (f in win) { w = win[f] / secs[f]; if (lo < 0 || w < lo) lo = w; if (w > hi) hi = w }
          printf "%.1f %.1f %.0f %.2f %.2f", med, worst, n ? 100 * over / n : 0, lo, hi }' "$timelines"/*
}

# The goal's two figures for a program and whether it meets them: windows within twice the
# lowest, no second above four times the median second.
spread_line() {
  local who=$1 f
  read -r -a f <<<"$(second_figures "$2")"
  awk -v who="$who" -v med="${f[0]}" -v worst="${f[1]}" -v lo="${f[3]}" -v hi="${f[4]}" 'BEGIN {
    wr = lo > 0 ? hi / lo : 0; sr = med > 0 ? worst / med : 0
    printf "  per second, %-8s median second %4.1f %%, windows %.2f-%.2f %% (highest/lowest %.2f), worst second/median %.1f: %s\n",
           who, med, lo, hi, wr, sr, (wr <= 2 && sr <= 4) ? "within 2x and 4x" : "NOT within 2x and 4x" }'
}

# The program's worst second of all runs: its threads' CPU then, what no thread seen at both
# ends took, and the X server, the simulator and the cores in the same second.
worst_second() {
  local file sec
  read -r file sec < <(awk '$1 == "P" && $3 == "app" && $4 > m { m = $4; f = FILENAME; s = $2 }
    END { print f, s }' "$timelines"/*)
  [ -n "$file" ] || return 0
  local run=0 f
  for f in "$timelines"/*; do
    run=$((run + 1))
    [ "$f" = "$file" ] && break
  done
  awk -v s="$sec" -v run="$run" -v cores="$(nproc)" '$2 == s {
      if ($1 == "P") p[$3] = $4 / 10
      if ($1 == "H" && $3 == "app") t[$5] += $6 / 10
      if ($1 == "K" && $3 == "app") k = $4 / 10
      if ($1 == "C") c = $3 / 10 }
    END { line = sprintf("  worst second (run %d, second %d): %.1f %% =", run, s, p["app"])
          for (n in t) if (t[n] >= 0.05) line = line sprintf(" %s %.1f", n, t[n])
          line = line sprintf(" (%.0f %% in clock ticks, ended threads too); X %.1f %%, simulator %.1f %%", k, p["X"], p["sim"])
          if (c != "") line = line sprintf(", its %d cores busy %.0f %% of %d %%", cores, c, 100 * cores)
          print line }' "$file"
}

# Each run's seconds, program then cutecom, when the timelines are kept.
keep_timelines() {
  [ -n "${TIMELINE:-}" ] || return 0
  mkdir -p "$TIMELINE"
  local f i=0 slug
  slug=$(echo "$1" | tr -c 'a-zA-Z0-9\n' '-' | tr -s '-' | sed 's/-$//')
  for f in "$timelines"/*; do
    i=$((i + 1))
    cp "$f" "$TIMELINE/$slug.$i.txt"
    printf '  run %2d, %% a second: %s| cutecom %s\n' "$i" \
      "$(awk '$1 == "P" && $3 == "app" { printf "%.1f ", $4 / 10 }' "$f")" \
      "$(awk '$1 == "P" && $3 == "cutecom" { printf "%.1f ", $4 / 10 }' "$f")"
  done
}

# Runs a scenario $runs times and prints the medians beside cutecom's, each with its worst second
# and share of seconds above twice the median second, then the medians of the per-thread
# wake-ups, the spread of the seconds and the worst second's threads.
scenario() {
  local name=$1 kind=$2
  shift 2
  [[ "$name" =~ ${ONLY:-.} ]] || return 0
  local rows=()
  threads_out="$work/threads"
  : >"$threads_out"
  timelines="$work/timelines"
  rm -rf "$timelines"
  mkdir -p "$timelines"
  for _ in $(seq "$runs"); do
    if [ "$kind" = zintra ]; then rows+=("$(zintra_run "$@")"); else rows+=("$(kestrow_run "$kind" "$@")"); fi
  done
  local col=() i app_s cute_s
  for i in 1 2 3 4 5 6; do
    col[i]=$(printf '%s\n' "${rows[@]}" | awk -v c="$i" '{print $c}' | median)
  done
  read -r -a app_s <<<"$(second_figures app)"
  read -r -a cute_s <<<"$(second_figures cutecom)"
  awk -v n="$name" -v a="${col[1]}" -v x="${col[2]}" -v c="${col[3]}" -v cx="${col[4]}" \
    -v wa="${col[5]}" -v wc="${col[6]}" -v aw="${app_s[1]}" -v ao="${app_s[2]}" \
    -v cw="${cute_s[1]}" -v co="${cute_s[2]}" 'BEGIN {
    printf "%-44s %6.2f %% [worst s %4.1f %%, %2.0f %% of s > 2x] (X %5.2f %%) %6.0f wake-ups/s   cutecom %6.2f %% [worst s %4.1f %%, %2.0f %% of s > 2x] (X %5.2f %%) %6.0f wake-ups/s   ratio CPU %.2f, wake-ups %.2f\n",
           n, a, aw, ao, x, wa, c, cw, co, cx, wc, (c > 0 ? a / c : 0), (wc > 0 ? wa / wc : 0) }'
  local who thread line
  for who in app cute; do
    line=$([ "$who" = app ] && echo "  its threads, wake-ups/s (CPU):" || echo "  cutecom's threads:             ")
    for thread in $(awk -v who="$who" '$1 == who { print $2 }' "$threads_out" | sort -u); do
      line+=" $thread $(awk -v who="$who" -v n="$thread" '$1 == who && $2 == n { print $3 }' "$threads_out" | median)"
      line+=" ($(awk -v who="$who" -v n="$thread" '$1 == who && $2 == n { print $4 }' "$threads_out" | median) %)"
    done
    echo "$line"
  done
  spread_line program app
  spread_line cutecom cutecom
  worst_second
  keep_timelines "$name"
}

sensors() {
  local i
  for i in $(seq "$1"); do printf -- '--sensor addr=%d,battery=%d,period=%d,samples=20 ' "$i" $((50 + i)) "$2"; done
}

echo "desktop benchmark: $runs runs of ${seconds} s each, medians; $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
echo "build: $build"
scenario "kestrow 8-bit 200 samples/s, wave visible" visible
scenario "kestrow 16-bit 200 samples/s, wave visible" visible --16bit
scenario "kestrow 16-bit 500 samples/s, wave visible" visible --16bit --rate 500
scenario "kestrow 8-bit 200 samples/s, window unmapped" unmapped
# shellcheck disable=SC2046
scenario "zintra, 5 sensors" zintra $(sensors 5 20)
# shellcheck disable=SC2046
scenario "zintra, 20 sensors saturating 115200 baud" zintra $(sensors 20 10)

# What no program goes below on this machine, in the same session: a bare widget repainting a
# 33 x 140 strip 30 times a second (measured as the programs are) and, at the same time, a bare
# thread woken 250 times a second through a pseudo-terminal, as zintra's reader is by 5 sensors.
# On a virtual machine a wake-up costs far more when the machine is otherwise idle, so the two
# run together, as a program's GUI and reader do, beside cutecom showing a 5-sensor stream, as in
# the scenarios.
floor() {
  [[ floor =~ ${ONLY:-.} ]] || return 0
  local paint=() wake=() app waker a0 x0 s0 csim
  for _ in $(seq "$runs"); do
    start_sim 14 wireless $(sensors 5 20)
    csim=$sim_pid
    start_cutecom 14
    DISPLAY=$xmain "$floor_bin" paint >/dev/null 2>&1 &
    app=$!
    pids+=("$app")
    window_of "$xmain" "$app" >/dev/null
    sleep 2
    "$floor_bin" wake "$seconds" 250 >"$work/wake" &
    waker=$!
    a0=$(ticks "$app") x0=$(ticks "$xmain_pid") s0=$(switches "$app" | awk '{ s += $3 } END { print s }')
    sleep "$seconds"
    paint+=("$(awk -v a="$(($(ticks "$app") - a0))" -v x="$(($(ticks "$xmain_pid") - x0))" \
      -v w="$(($(switches "$app" | awk '{ s += $3 } END { print s }') - s0))" \
      -v hz="$(getconf CLK_TCK)" -v s="$seconds" \
      'BEGIN { printf "%.2f %.2f %.1f", 100 * a / hz / s, 100 * x / hz / s, w / s }')")
    wait "$waker"
    wake+=("$(cat "$work/wake")")
    stop "$app" "$cute_pid" "$csim"
  done
  local col=() i
  for i in 1 2 3; do col[i]=$(printf '%s\n' "${paint[@]}" | awk -v c="$i" '{print $c}' | median); done
  printf '%-44s %6.2f %% (X %5.2f %%) %6.0f wake-ups/s\n' "floor: a bare widget painting a strip 30/s" \
    "${col[1]}" "${col[2]}" "${col[3]}"
  printf '%-44s %6.2f %%              %6.0f wake-ups/s   %.1f us per wake-up\n' \
    "floor: beside it, a bare thread woken 250/s" \
    "$(printf '%s\n' "${wake[@]}" | awk '{print $1}' | median)" \
    "$(printf '%s\n' "${wake[@]}" | awk '{print $3}' | median)" \
    "$(printf '%s\n' "${wake[@]}" | awk '{print $5}' | median)"
}
floor
echo "load afterwards $(cut -d' ' -f1-3 /proc/loadavg)"
