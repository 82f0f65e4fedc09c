#!/usr/bin/env bash
# The Windows command-line tools, run under Wine, against the Linux ones on the same input:
# kestrow-offline.exe must print and write byte for byte what kestrow-offline does, for recordings
# of several kinds, under a Chinese file name too; its --plot writes a PNG of the plot's size.
#   tools_match_linux.sh <linux build folder> <windows build folder>
set -euo pipefail
linux=$(realpath "$1")
windows=$(realpath "$2")
here=$(dirname "$(realpath "$0")")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
wine_run() { "$here/wine-run.sh" "$windows/wineprefix" "$@"; }
failures=0
check() {
  if cmp -s "$2" "$3"; then
    echo "same: $1"
  else
    echo "DIFFERENT: $1"
    diff <(head -c 2000 "$2") <(head -c 2000 "$3") | head -n 10 || true
    failures=$((failures + 1))
  fi
}

# Recordings: a clean 8-bit wave, a realistic one, and a 16-bit one with another pulse rate.
sim=$linux/tools/sensor_sim/sensor-sim
"$sim" pulse --duration 40 --write "$work/clean.txt"
"$sim" pulse --realistic --seed 7 --duration 60 --write "$work/real.txt"
"$sim" pulse --bpm 110 --seed 3 --duration 30 --write "$work/fast.txt"
cp "$work/real.txt" "$work/记录 1.txt"

run_case() {
  local name=$1 file=$2
  shift 2
  "$linux/bin/kestrow-offline" "$@" --csv "$work/$name.linux.csv" "$work/$file" >"$work/$name.linux.out"
  wine_run "$windows/bin/kestrow-offline.exe" "$@" --csv "$work/$name.win.csv" "$work/$file" \
    >"$work/$name.win.out"
  check "$name: text" "$work/$name.linux.out" "$work/$name.win.out"
  check "$name: csv" "$work/$name.linux.csv" "$work/$name.win.csv"
}
run_case clean clean.txt
run_case realistic real.txt --no-auto-stop
run_case fast fast.txt --restart --max-gain 5
run_case "chinese file name" "记录 1.txt" --no-auto-stop

# The picture: a PNG whose header gives the plot's size (1600 x 900).
wine_run "$windows/bin/kestrow-offline.exe" --no-auto-stop --plot "$work/图.png" "$work/real.txt" >/dev/null
header=$(od -An -tx1 -j12 -N12 "$work/图.png" | tr -d ' \n')
if [ "$header" = "494844520000064000000384" ]; then
  echo "same: --plot writes a 1600 x 900 PNG"
else
  echo "DIFFERENT: --plot header $header"
  failures=$((failures + 1))
fi
# A file that cannot be written is an error with the program's message, never a success.
if wine_run "$windows/bin/kestrow-offline.exe" --plot "$work/missing/x.png" "$work/clean.txt" \
  >/dev/null 2>"$work/err.txt"; then
  echo "DIFFERENT: an unwritable plot reported success"
  failures=$((failures + 1))
else
  echo "same: an unwritable plot fails with: $(tr -d '\r' <"$work/err.txt")"
fi

[ "$failures" -eq 0 ] || { echo "$failures comparisons differ"; exit 1; }
