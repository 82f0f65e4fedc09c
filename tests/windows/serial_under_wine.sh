#!/usr/bin/env bash
# The Windows serial line under Wine against the sensor simulator: the simulator's
# pseudo-terminal becomes COM7 of the test's Wine prefix (a dosdevices link, Wine's way of naming
# COM ports), and serial_probe.exe opens it, writes the start command, reads samples, is refused
# a port that does not exist, closes a line with a wait pending without the system writing into
# freed memory later, finds an idle line's input asleep (woken by bytes, in order, and by the
# simulator ending while the line is idle), and sees the line hang up when the simulator ends.
#   serial_under_wine.sh <linux build folder> <windows build folder>
set -euo pipefail
linux=$(realpath "$1")
windows=$(realpath "$2")
here=$(dirname "$(realpath "$0")")
prefix=$windows/wineprefix
probe=$windows/tests/windows/serial_probe.exe
work=$(mktemp -d)
sim_pid=
cleanup() {
  [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null || true
  rm -f "$prefix/dosdevices/com7"
  rm -rf "$work"
}
trap cleanup EXIT
wine_run() { "$here/wine-run.sh" "$prefix" "$@"; }
# The prefix exists once any program ran in it.
wine_run cmd /c exit

# The simulator registers its pseudo-terminal in a port map of the test's own. It replays
# samples 0 to 255 over and over, so that the probe sees any byte lost, doubled or out of place.
seq 0 255 >"$work/ramp.txt"
start_sim() {
  XDG_CONFIG_HOME=$work/config "$linux/tools/sensor_sim/sensor-sim" pulse --com 7 --duration 60 \
    --replay "$work/ramp.txt" >"$work/sim.log" 2>&1 &
  sim_pid=$!
  for _ in $(seq 100); do
    [ -L "$work/config/orv/ports/COM7" ] && break
    sleep 0.1
  done
  ln -sfn "$(readlink "$work/config/orv/ports/COM7")" "$prefix/dosdevices/com7"
}
failures=0
expect() {
  local what=$1
  shift
  if out=$("$@" 2>&1); then
    echo "ok: $what: $(tr -d '\r' <<<"$out" | tail -n 1)"
  else
    echo "FAILED: $what: $out"
    failures=$((failures + 1))
  fi
}

rm -f "$prefix/dosdevices/com9"
expect "a missing port is refused" wine_run "$probe" missing COM9

# Each from a simulator that has sent nothing yet.
for check in "open, write the start command, read samples:talk" \
  "a close leaves no pending wait behind to write into freed memory:reopen"; do
  start_sim
  expect "${check%:*}" wine_run "$probe" "${check##*:}" COM7
  kill "$sim_pid" && wait "$sim_pid" 2>/dev/null || true
done

# Runs the probe in the given mode and ends the simulator once the probe prints cue.
hang_up_after() {
  local what=$1 mode=$2 cue=$3
  start_sim
  "$here/wine-run.sh" --live "$prefix" "$probe" "$mode" COM7 >"$work/$mode.out" 2>&1 &
  probe_pid=$!
  for _ in $(seq 300); do
    grep -q "$cue" "$work/$mode.out" && break
    sleep 0.1
  done
  # The sensor has been told to stop: let the line fall idle before the device goes.
  [ "$mode" = hangup ] || sleep 1
  kill "$sim_pid"
  wait "$sim_pid" 2>/dev/null || true
  sim_pid=
  if wait "$probe_pid"; then
    echo "ok: $what: $(tr -d '\r' <"$work/$mode.out" | tr '\n' ' ')"
  else
    echo "FAILED: $what: $(cat "$work/$mode.out")"
    failures=$((failures + 1))
  fi
}
hang_up_after "an idle line sleeps, wakes for bytes in order and for the hang-up" idle \
  "waiting for hang-up"
hang_up_after "the line hangs up when the simulator ends" hangup reading

[ "$failures" -eq 0 ] || { echo "$failures serial checks failed"; exit 1; }
