#!/usr/bin/env bash
# kestrow.exe's recording when its save prompt stays up while sampling goes on, under Wine on a
# virtual display: kestrow-headless.exe --record-late switches 录存 on while the simulator's 72
# bpm wave is sampled and answers the prompt only after the automatic stop has come under it.
# The record file must hold the samples decoded while the prompt was up (not 0 bytes), equal to
# what the simulator sent, and 开始采样 must then start, sample and stop by itself once more,
# the second run's samples going on into the same file.
#
#   tests/ui/win32/kestrow_record_under_wine.sh WIN_BUILD_DIR HOST_BUILD_DIR
set -euo pipefail
cd "$(dirname "$0")/../../.."
win=$(realpath "$1")
host=$(realpath "$2")
. tests/ui/win32/wine_session.sh
export LANG=C.UTF-8
wine_session 1024x768
start_sim 7 pulse --bpm 72 --sample-log "$scratch/sent.txt"

work=$scratch/kestrow
mkdir -p "$work"
cp "$win/bin/kestrow-headless.exe" "$win/bin/orv-portable" "$work/"
[ -f "$win/bin/OrvFilter.dll" ] && cp "$win/bin/OrvFilter.dll" "$work/"
wine explorer /desktop=orv,1024x768 "$work/kestrow-headless.exe" --com 7 --record 'C:\rec.txt' \
  --record-late >"$scratch/out" 2>"$scratch/err" ||
  { sed 's/\r$//' "$scratch/out" "$scratch/err" >&2; fail "kestrow-headless.exe failed"; }
sed -i 's/\r$//' "$scratch/out" "$scratch/err"
cat "$scratch/out"
grep -q '^stop under the record prompt: yes$' "$scratch/out" ||
  fail "the automatic stop did not come while the save prompt was up"
echo "ok: the automatic stop came while the save prompt was up"
grep -q '^second run: *started and stopped by itself$' "$scratch/out" ||
  fail "开始采样 did not start a second run after the late prompt"
echo "ok: 开始采样 starts, samples and stops by itself again after the late prompt"

# The simulator's sample log is complete once it has ended.
kill "$sim" && wait "$sim" 2>/dev/null || true
# Two automatic stops need 1500 samples each; the file holds them all, in the order sent.
rec=$WINEPREFIX/drive_c/rec.txt
lines=$(wc -l <"$rec" 2>/dev/null || echo 0)
[ "$lines" -ge 3000 ] || fail "the record file holds $lines samples, not two runs' worth"
# From the sample decoded when 录存 was clicked on, nothing is lost or doubled: the file is the
# last samples the simulator sent.
tail -n "$lines" "$scratch/sent.txt" | cmp -s - "$rec" ||
  fail "the record file is not the last $lines samples the simulator sent"
echo "ok: the record file holds the last $lines samples sent, begun under the prompt, none lost"
