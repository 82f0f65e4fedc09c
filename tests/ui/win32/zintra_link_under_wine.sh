#!/usr/bin/env bash
# zintra.exe's link held under Wine through opens, closes and pulls, as a user meets them: the
# dialog (zintra-headless.exe --commands) opens COM8 on the sensor simulator, logs both logs,
# and round after round the link is closed with the button or pulled (the simulator ended, its
# pseudo-terminal gone), the simulator started again on the same COM port and the link reopened.
# Every round: the logs grow while the sensors talk; once they fall silent the program sleeps
# (its CPU and the Wine server's stay low: no read or wait spins); a box is ticked only while its
# log is written; a pull is told exactly once, with the hint that logging stopped.
#
#   tests/ui/win32/zintra_link_under_wine.sh WIN_BUILD_DIR HOST_BUILD_DIR [--minutes M]
# The default is five rounds (about a minute and a half); --minutes holds the link for M minutes.
set -euo pipefail
cd "$(dirname "$0")/../../.."
win=$(realpath "$1")
host=$(realpath "$2")
minutes=0
[ "${3:-}" = --minutes ] && minutes=${4:?--minutes needs a number}
. tests/ui/win32/wine_session.sh
export LANG=C.UTF-8
at_exit+=('exec 5>&- 2>/dev/null')
fail_hook='sed "s/\r$//" "$scratch/out" "$scratch/err" 2>/dev/null | tail -n 20 >&2'
wine_session 1024x768

# A receiver with three sensors that talk for talk_ms after the simulator starts, then fall
# silent; COM8 of the prefix leads to its pseudo-terminal, a new one at every start.
talk_ms=7000
start_receiver() {
  local talk="battery=80,period=40,samples=20,silent-after=$talk_ms"
  started=$(date +%s%N)
  start_sim 8 wireless --sensor "addr=0x1A,$talk" --sensor "addr=0x2B,$talk" \
    --sensor "addr=0x3C,$talk"
}
# Sleeps until ms milliseconds have passed since the simulator started.
sleep_until() {
  local left=$((($1 * 1000000 - ($(date +%s%N) - started)) / 1000000))
  [ "$left" -le 0 ] || sleep "$(printf '%d.%03d' $((left / 1000)) $((left % 1000)))"
}

work=$scratch/zintra
mkdir -p "$work"
cp "$win/bin/zintra-headless.exe" "$win/bin/orv-portable" "$work/"
[ -f "$win/bin/OrvFilter.dll" ] && cp "$win/bin/OrvFilter.dll" "$work/"
mkfifo "$scratch/commands"
wine explorer /desktop=orv,1024x768 "$work/zintra-headless.exe" --com 8 --commands \
  <"$scratch/commands" >"$scratch/out" 2>"$scratch/err" &
pids+=($!)
exec 5>"$scratch/commands"
# Sends one command and waits for its one line of answer, left in $answer.
answered=0
ask() {
  echo "$*" >&5
  answered=$((answered + 1))
  for _ in $(seq 600); do
    [ "$(wc -l <"$scratch/out")" -ge "$answered" ] && break
    sleep 0.05
  done
  [ "$(wc -l <"$scratch/out")" -ge "$answered" ] || fail "no answer to '$*'"
  answer=$(sed -n "${answered}p" "$scratch/out" | tr -d '\r')
}
expect() {
  local want=$1
  shift
  ask "$@"
  [[ "$answer" == $want ]] || fail "'$*' answered '$answer', not '$want'"
}
ask pump 500
# The simulator's port as the receiver's, then the other serial ports: Wine's map holds COM1 of
# a driver whose name says nothing of USB.
expect "ports: COM8 COM1*" ports
ok "the port list offers the other serial ports after the receiver's: ${answer#ports: }"

# The Linux process of our zintra-headless.exe, and our prefix's Wine server, which works in a
# folder named for the prefix's device and inode.
program=$(pgrep -f "^$work/zintra-headless.exe" | head -n 1 || true)
serverdir=$(printf 'server-%x-%x' "$(stat -c %d "$WINEPREFIX")" "$(stat -c %i "$WINEPREFIX")")
server=""
for p in $(pgrep wineserver || true); do
  [ "$(basename "$(readlink "/proc/$p/cwd")")" = "$serverdir" ] && server=$p && break
done
[ -n "$program" ] && [ -n "$server" ] || fail "zintra-headless.exe or its Wine server not found"
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
hz=$(getconf CLK_TCK)
# Percent of one core that process p used over the next s seconds.
cpu_over() {
  local a b c d
  a=$(ticks "$program")
  b=$(ticks "$server")
  sleep "$1"
  c=$(ticks "$program")
  d=$(ticks "$server")
  echo $(((c - a) * 100 / ($1 * hz))) $(((d - b) * 100 / ($1 * hz)))
}
size() { stat -c %s "$WINEPREFIX/drive_c/$1" 2>/dev/null || echo 0; }

pulls=0
round=0
deadline=$(($(date +%s) + minutes * 60))
while :; do
  round=$((round + 1))
  start_receiver
  expect "open: yes" open
  # A box is ticked only while its log is written: a new link starts with both unticked.
  expect "state: button=关闭 data=unticked,enabled protocol=unticked,enabled *" state
  expect "data log: ticked" log data "C:\\data$round.txt"
  expect "protocol log: ticked" log protocol "C:\\pro$round.txt"
  sleep_until $((talk_ms / 2))
  d1=$(size "data$round.txt") p1=$(size "pro$round.txt")
  sleep_until $((talk_ms - 500))
  d2=$(size "data$round.txt") p2=$(size "pro$round.txt")
  [ "$p1" -gt 0 ] && [ "$p2" -gt "$p1" ] && [ "$d2" -gt "$d1" ] ||
    fail "round $round: the logs did not grow (data $d1 -> $d2, protocol $p1 -> $p2 bytes)"
  # The sensors are silent now: the reader waits for a byte that does not come.
  sleep_until $((talk_ms + 1000))
  read -r busy serverbusy < <(cpu_over 4)
  [ "$busy" -le 25 ] && [ "$serverbusy" -le 15 ] ||
    fail "round $round: idle link costs $busy % of a core (Wine server $serverbusy %)"
  if [ $((round % 2)) = 1 ]; then
    expect "open: no" close
    expect "state: button=打开 data=ticked,disabled protocol=ticked,disabled *" state
    # The ended simulator takes its COM8 link with it, so the next one's is new.
    kill "$sim" && wait "$sim" 2>/dev/null || true
    how="closed by the button"
  else
    kill "$sim" && wait "$sim" 2>/dev/null || true
    pulls=$((pulls + 1))
    expect "lost: yes" wait-lost 15
    expect "state: button=打开 data=ticked,disabled protocol=ticked,disabled * hint=通信端口已断开，日志已停止保存" state
    told=$(grep -c '^message: 通信端口已断开!' "$scratch/err" || true)
    [ "$told" = "$pulls" ] || fail "round $round: $pulls pulls told $told times"
    how="pulled, told once"
  fi
  sim=
  ok "round $round: logs grew to $d2 and $p2 bytes, idle at $busy % of a core (server $serverbusy %), $how"
  [ "$round" -ge 5 ] && [ "$(date +%s)" -ge "$deadline" ] && break
done
expect "bye" quit
[ "$(grep -c '^message:' "$scratch/err" || true)" = "$pulls" ] ||
  fail "messages other than the pulls': $(grep '^message:' "$scratch/err" | sort | uniq -c | tr '\n' ' ')"
ok "no message but one per pull"
echo "zintra link checks: $checks passed ($round rounds, $pulls pulls)"
