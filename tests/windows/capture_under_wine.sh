#!/usr/bin/env bash
# zintra-capture.exe under Wine against the Linux zintra-capture, on the same simulator stream:
# the simulator plays the same seed twice, once to the Linux tool and once to the Windows tool
# (its pseudo-terminal mapped to COM8 of the test's Wine prefix). Where the two captures overlap,
# the protocol logs and the data logs must be byte for byte the same. Each capture starts when its
# program is ready, not when its simulator does, so the logs start at different frames; the
# overlap is found from the protocol logs, whose lines are whole frames with a running counter.
# Also: Ctrl-C stops it cleanly, an option the Windows build lacks is refused, and a missing port
# is the dialog's error in the user's UI language.
#   capture_under_wine.sh <linux build folder> <windows build folder>
set -euo pipefail
linux=$(realpath "$1")
windows=$(realpath "$2")
here=$(dirname "$(realpath "$0")")
prefix=$windows/wineprefix
work=$(mktemp -d)
sim_pid=
cleanup() {
  [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null || true
  rm -f "$prefix/dosdevices/com8"
  rm -rf "$work"
}
trap cleanup EXIT
wine_run() { "$here/wine-run.sh" "$prefix" "$@"; }
wine_run cmd /c exit
failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

# Five sensors, noise between frames and a bad checksum now and then: the logs keep only what
# both tools must treat alike.
start_sim() {
  XDG_CONFIG_HOME=$work/config "$linux/tools/sensor_sim/sensor-sim" wireless --com 8 --seed 11 \
    --duration 30 --junk-every 7 --corrupt-every 13 \
    --sensor addr=0x01,battery=90,period=20,samples=4 \
    --sensor addr=0x02,battery=60,gain=5,period=40,samples=8 \
    --sensor addr=0x2A,battery=15,period=25,samples=5 >"$work/sim.log" 2>&1 &
  sim_pid=$!
  for _ in $(seq 100); do
    [ -L "$work/config/orv/ports/COM8" ] && break
    sleep 0.1
  done
  [ -L "$work/config/orv/ports/COM8" ] || { echo "the simulator did not start"; exit 1; }
}
stop_sim() {
  kill "$sim_pid" 2>/dev/null || true
  wait "$sim_pid" 2>/dev/null || true
  sim_pid=
}
capture_args=(--com 8 --address 1 --seconds 5)

start_sim
XDG_CONFIG_HOME=$work/config "$linux/bin/zintra-capture" "${capture_args[@]}" \
  --protocol-log "$work/linux.pro" --data-log "$work/linux.dat" >"$work/linux.out" 2>&1 ||
  fail "the Linux capture: $(cat "$work/linux.out")"
stop_sim

start_sim
ln -sfn "$(readlink "$work/config/orv/ports/COM8")" "$prefix/dosdevices/com8"
wine_run "$windows/bin/zintra-capture.exe" "${capture_args[@]}" \
  --protocol-log "Z:$work/win.pro" \
  --data-log "Z:$work/win.dat" >"$work/win.out" 2>&1 || fail "the Windows capture: $(cat "$work/win.out")"
stop_sim

# Where the later log's lines from `from` on (ten of them) stand in the earlier one; empty when
# they do not. Ten frames, or ten lines of samples, with their noise, occur once in a stream.
find_block() {
  awk -v from="$3" 'NR == FNR { if (FNR >= from && FNR < from + 10) block = block $0 "\n"; next }
    { line[FNR] = $0 }
    END {
      for (i = 1; i + 9 <= FNR; ++i) {
        s = ""
        for (j = 0; j < 10; ++j) s = s line[i + j] "\n"
        if (s == block) { print i; exit }
      }
    }' "$2" "$1"
}
compare_from() {
  local what=$1 a=$2 b=$3 from_a=$4 from_b=$5
  local n_a n_b n
  n_a=$(($(wc -l <"$a") - from_a + 1))
  n_b=$(($(wc -l <"$b") - from_b + 1))
  n=$((n_a < n_b ? n_a : n_b))
  if [ "$n" -lt "$6" ]; then
    fail "$what: only $n lines overlap"
  elif cmp -s <(tail -n +"$from_a" "$a" | head -n "$n") <(tail -n +"$from_b" "$b" | head -n "$n"); then
    echo "same: $what ($n lines)"
  else
    fail "$what differs"
    diff <(tail -n +"$from_a" "$a" | head -n "$n") <(tail -n +"$from_b" "$b" | head -n "$n") |
      head -n 6 || true
  fi
}
# Both ways round: the Linux capture may have started earlier or later in the stream than the
# Windows one. from: the later log's first line taken (the data log's first lines carry the
# filter's warm-up from wherever each capture began).
compare_logs() {
  local what=$1 from=$2 min=$3 at
  at=$(find_block "$work/linux.$what" "$work/win.$what" "$from")
  if [ -n "$at" ]; then
    compare_from "$what log" "$work/linux.$what" "$work/win.$what" "$at" "$from" "$min"
    return
  fi
  at=$(find_block "$work/win.$what" "$work/linux.$what" "$from")
  if [ -n "$at" ]; then
    compare_from "$what log" "$work/linux.$what" "$work/win.$what" "$from" "$at" "$min"
    return
  fi
  fail "the $what logs share no run of lines"
}
if [ -s "$work/linux.pro" ] && [ -s "$work/win.pro" ]; then
  compare_logs pro 1 100
  compare_logs dat 3 50
else
  fail "a capture logged nothing: $(cat "$work/linux.out" "$work/win.out")"
fi
tr -d '\r' <"$work/win.out" | grep -q '^time up after' || fail "no summary: $(cat "$work/win.out")"

# Ctrl-C: Wine hands a SIGINT to a console program as CTRL_C_EVENT. The capture stops as asked,
# says so, and every frame it counted is in its log.
start_sim
ln -sfn "$(readlink "$work/config/orv/ports/COM8")" "$prefix/dosdevices/com8"
# Started without a function around it, so that its process is Wine's own and gets the signal.
"$here/wine-run.sh" --live "$prefix" "$windows/bin/zintra-capture.exe" --com 8 --seconds 15 \
  --protocol-log "Z:$work/int.pro" >"$work/int.out" 2>&1 &
capture_pid=$!
for _ in $(seq 100); do
  grep -q listening "$work/int.out" && break
  sleep 0.1
done
sleep 1
kill -INT "$capture_pid"
if wait "$capture_pid"; then
  summary=$(tr -d '\r' <"$work/int.out" | grep '^stopped by Ctrl-C' || true)
  counted=$(sed -n 's/.*sensors\?, \([0-9]*\) frames.*/\1/p' <<<"$summary")
  if [ -n "$summary" ] && [ "$counted" = "$(wc -l <"$work/int.pro")" ]; then
    echo "ok: Ctrl-C stops the capture with every frame logged: $summary"
  else
    fail "Ctrl-C: $(cat "$work/int.out"), $(wc -l <"$work/int.pro") lines logged"
  fi
else
  fail "Ctrl-C did not end the capture cleanly: $(cat "$work/int.out")"
fi
stop_sim

# --hrv and --beats-dir work on Windows too: the sensors' default waves are pulses at 72 bpm, so
# each gets a beat file in the kestrow-offline format and its line the figures' columns.
start_sim
ln -sfn "$(readlink "$work/config/orv/ports/COM8")" "$prefix/dosdevices/com8"
wine_run "$windows/bin/zintra-capture.exe" --com 8 --seconds 14 --hrv --beats-dir "Z:$work/beats" \
  >"$work/hrv.out" 2>&1 || fail "the Windows capture with --hrv: $(cat "$work/hrv.out")"
stop_sim
beat_file=$(ls "$work/beats"/sensor-01-*-beats.csv 2>/dev/null | head -n 1 || true)
if [ -n "$beat_file" ] && [ "$(head -n 1 "$beat_file" | tr -d '\r')" = "time_s,interval_ms,flag" ] &&
  [ "$(wc -l <"$beat_file")" -ge 8 ] && grep -q "  01 .*  pulse " "$work/hrv.out"; then
  echo "ok: --hrv and --beats-dir: $(ls "$work/beats" | wc -l) beat files, $(wc -l <"$beat_file") lines for sensor 01"
else
  fail "--hrv and --beats-dir: $(cat "$work/hrv.out"); $(ls "$work/beats" 2>&1)"
fi

# What this build cannot do is refused as such; a missing port gets the dialog's text.
if out=$(wine_run "$windows/bin/zintra-capture.exe" --com 8 --edf-dir "Z:$work/edf" 2>&1); then
  fail "--edf-dir was taken: $out"
else
  grep -q "not available in this build" <<<"$out" && echo "ok: --edf-dir is not available" ||
    fail "--edf-dir: $out"
fi
# It speaks the user's UI language: Chinese for a zh_CN one, English for Wine's en-US (C.UTF-8).
rm -f "$prefix/dosdevices/com9"
for language in "LC_ALL=zh_CN.UTF-8:通信端口打开失败!" "LANG=C.UTF-8:The port could not be opened!"; do
  if out=$(env -u LC_ALL "${language%%:*}" "$here/wine-run.sh" "$prefix" \
    "$windows/bin/zintra-capture.exe" --com 9 --seconds 1 2>&1); then
    fail "a missing COM9 was opened: $out"
  elif grep -qF "zintra-capture: ${language#*:}" <<<"$out"; then
    echo "ok: a missing port is refused (${language%%:*}): $(tr -d '\r' <<<"$out" | tail -n 2 | tr '\n' ' ')"
  else
    fail "a missing port (${language%%:*}): $out"
  fi
done

[ "$failures" -eq 0 ] || { echo "$failures capture checks failed"; exit 1; }
