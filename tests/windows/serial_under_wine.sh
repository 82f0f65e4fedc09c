#!/usr/bin/env bash
# The Windows serial line under Wine against the sensor simulator: the simulator's
# pseudo-terminal becomes COM7 of the test's Wine prefix (a dosdevices link, Wine's way of naming
# COM ports), and serial_probe.exe opens it, writes the start command, reads samples, is refused
# a port that does not exist, closes a line with a wait pending without the system writing into
# freed memory later, and sees the line hang up when the simulator ends.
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

# The simulator registers its pseudo-terminal in a port map of the test's own.
start_sim() {
  XDG_CONFIG_HOME=$work/config "$linux/tools/sensor_sim/sensor-sim" pulse --com 7 --duration 60 \
    >"$work/sim.log" 2>&1 &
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

start_sim
expect "open, write the start command, read samples" wine_run "$probe" talk COM7
expect "a close leaves no pending wait behind to write into freed memory" \
  wine_run "$probe" reopen COM7
kill "$sim_pid" && wait "$sim_pid" 2>/dev/null || true

start_sim
"$here/wine-run.sh" --live "$prefix" "$probe" hangup COM7 >"$work/hangup.out" 2>&1 &
probe_pid=$!
for _ in $(seq 100); do
  grep -q reading "$work/hangup.out" && break
  sleep 0.1
done
kill "$sim_pid"
wait "$sim_pid" 2>/dev/null || true
sim_pid=
if wait "$probe_pid"; then
  echo "ok: the line hangs up when the simulator ends: $(tr -d '\r' <"$work/hangup.out" | tail -n 1)"
else
  echo "FAILED: no hang-up seen: $(cat "$work/hangup.out")"
  failures=$((failures + 1))
fi

[ "$failures" -eq 0 ] || { echo "$failures serial checks failed"; exit 1; }
