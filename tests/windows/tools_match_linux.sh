#!/usr/bin/env bash
# The Windows command-line tools, run under Wine, against the Linux ones on the same input:
# kestrow-offline.exe must print and write byte for byte what kestrow-offline does (the text, the
# block table and the beat list's files), for recordings of several kinds, under a Chinese file
# name too, in Chinese and in English (the hints it prints are translated); its --plot and
# --hrv-plot write PNGs of the plot's size.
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

# Recordings: a clean 8-bit wave, a realistic one, a 16-bit one with another pulse rate, and six
# realistic minutes for the beat list's five-minute windows (LF and HF).
sim=$linux/tools/sensor_sim/sensor-sim
"$sim" pulse --duration 40 --write "$work/clean.txt"
"$sim" pulse --realistic --seed 7 --duration 60 --write "$work/real.txt"
"$sim" pulse --bpm 110 --seed 3 --duration 30 --write "$work/fast.txt"
"$sim" pulse --realistic --seed 5 --duration 360 --write "$work/long.txt"
cp "$work/real.txt" "$work/记录 1.txt"

# The language each side is asked for. Chinese is the C locale on Linux and LC_ALL=zh_CN under
# Wine; English is en_US on Linux and C.UTF-8 under Wine, which reports en-US for it. A locale
# the machine lacks (zh_CN here) still sets Wine's UI language, but Wine then reads file names in
# a code page other than UTF-8: the Chinese file name is run in English.
declare -A linux_language=([zh]="LC_ALL=C.UTF-8" [en]="LC_ALL=en_US.UTF-8")
declare -A wine_language=([zh]="LC_ALL=zh_CN.UTF-8" [en]="LANG=C.UTF-8")
run_case() {
  local language=$1 name=$2 file=$3
  shift 3
  name+=" ($language)"
  local os
  for os in linux win; do
    local program=(env -u LC_ALL "${linux_language[$language]}" "$linux/bin/kestrow-offline")
    [ "$os" = win ] &&
      program=(env -u LC_ALL "${wine_language[$language]}" "$here/wine-run.sh" "$windows/wineprefix"
        "$windows/bin/kestrow-offline.exe")
    # What either says on stderr (bash's word on a missing locale included) is shown on a failure.
    "${program[@]}" "$@" --csv "$work/$name.$os.csv" --beats "$work/$name.$os.beats.csv" \
      --hrv "$work/$name.$os.hrv.csv" --rr "$work/$name.$os.rr.txt" "$work/$file" \
      >"$work/$name.$os.out" 2>"$work/$name.$os.err" ||
      { echo "FAILED: $name on $os"; cat "$work/$name.$os.err"; failures=$((failures + 1)); }
  done
  check "$name: text" "$work/$name.linux.out" "$work/$name.win.out"
  local part
  for part in csv beats.csv hrv.csv rr.txt; do
    check "$name: $part" "$work/$name.linux.$part" "$work/$name.win.$part"
  done
}
run_case zh clean clean.txt
run_case zh realistic real.txt --no-auto-stop
run_case zh fast fast.txt --restart --max-gain 5
run_case en "chinese file name" "记录 1.txt" --no-auto-stop
# A stretch of it is too weak even at the highest gain: its hint comes in the language asked for.
run_case zh "five-minute windows" long.txt --no-auto-stop --hrv-window 300
run_case en "five-minute windows" long.txt --no-auto-stop --hrv-window 300
grep -q '波形偏弱' "$work/five-minute windows (zh).win.out" &&
  grep -q 'too weak' "$work/five-minute windows (en).win.out" ||
  { echo "DIFFERENT: the weak wave's hint is not in the language asked for"; failures=$((failures + 1)); }

# The picture: a PNG whose header gives the plot's size (1600 x 900).
wine_run "$windows/bin/kestrow-offline.exe" --no-auto-stop --plot "$work/图.png" "$work/real.txt" >/dev/null
header=$(od -An -tx1 -j12 -N12 "$work/图.png" | tr -d ' \n')
if [ "$header" = "494844520000064000000384" ]; then
  echo "same: --plot writes a 1600 x 900 PNG"
else
  echo "DIFFERENT: --plot header $header"
  failures=$((failures + 1))
fi
wine_run "$windows/bin/kestrow-offline.exe" --no-auto-stop --hrv-plot "$work/心率.png" "$work/real.txt" \
  >/dev/null
header=$(od -An -tx1 -j12 -N12 "$work/心率.png" | tr -d ' \n')
if [ "$header" = "494844520000064000000384" ]; then
  echo "same: --hrv-plot writes a 1600 x 900 PNG"
else
  echo "DIFFERENT: --hrv-plot header $header"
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
