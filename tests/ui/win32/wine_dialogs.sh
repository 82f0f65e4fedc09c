#!/usr/bin/env bash
# The Windows programs under Wine on a virtual X display, against the sensor simulator's
# pseudo-terminal mapped to a Wine COM port:
# - kestrow-headless.exe works the kestrow dialog as a user would: it shows 72 bpm, stops by
#   itself, records, and its hint line and gain follow the sensor, heart-rate variability stays
#   off until chosen; a screenshot is saved;
# - zintra-headless.exe works the zintra dialog against a receiver with four sensors: it lists them,
#   shows the chosen one's wave and figures, writes both logs, and tells once of the link that
#   ends when the simulator does (a pulled adapter); a screenshot is saved;
# - the installer installs silently into a scratch prefix, the installed programs answer
#   --version and keep their settings in %APPDATA%\orv, and the uninstaller leaves nothing.
# Test-only Wine settings (the "宋体" font replacement) are made here, in the scratch prefix.
#
#   tests/ui/win32/wine_dialogs.sh WIN_BUILD_DIR HOST_BUILD_DIR [SCREENSHOT_DIR]
set -euo pipefail
cd "$(dirname "$0")/../../.."
win=$(realpath "$1")
host=$(realpath "$2")
shots=$(realpath -m "${3:-$win/screenshots}")
mkdir -p "$shots"
. tests/ui/win32/wine_session.sh
export LANG=C.UTF-8
# The dialogs speak the user's UI language; these checks read their Chinese texts. Wine takes
# LC_ALL even where the machine has no such locale (English: wine_language_dpi.sh).
{ export LC_ALL=zh_CN.UTF-8; } 2>/dev/null  # bash warns that the machine lacks it
wine_session 1024x768
song_font
ok "scratch prefix with the test font replacement"

# --- kestrow against the pulse sensor -------------------------------------------------------
start_sim 7 pulse --bpm 72
work=$scratch/kestrow
mkdir -p "$work"
cp "$win/bin/kestrow-headless.exe" "$win/bin/orv-portable" "$work/"
[ -f "$win/bin/OrvFilter.dll" ] && cp "$win/bin/OrvFilter.dll" "$work/"
wine explorer /desktop=orv,1024x768 "$work/kestrow-headless.exe" --com 7 --hold 8 \
  --record 'C:\rec.txt' >"$scratch/kestrow.out" 2>"$scratch/kestrow.err" &
run=$!
# The screenshot is taken while the dialog holds its last state on screen.
for _ in $(seq 1800); do
  grep -q '^hint line:' "$scratch/kestrow.out" 2>/dev/null && break
  kill -0 "$run" 2>/dev/null || break
  sleep 0.1
done
sleep 2
screenshot "$shots/kestrow-wine.png"
wait "$run" || { cat "$scratch/kestrow.err" >&2; fail "kestrow-headless.exe failed"; }
# The console's line ends are CR LF.
sed -i 's/\r$//' "$scratch/kestrow.out"
cat "$scratch/kestrow.out"
rate=$(sed -n 's/^pulse rate: *//p' "$scratch/kestrow.out")
[ "${rate:-0}" -ge 69 ] && [ "${rate:-0}" -le 75 ] || fail "kestrow showed ${rate:-no} bpm, not 72"
ok "kestrow shows $rate bpm"
grep -q '^robust rate: *7[0-4]\.[0-9] (trusted)$' "$scratch/kestrow.out" ||
  fail "no trusted robust rate near 72 bpm"
ok "kestrow's robust rate: $(sed -n 's/^robust rate: *//p' "$scratch/kestrow.out")"
# Heart-rate variability is opt-in: off in a fresh prefix, nothing computed and no text shown.
grep -q '^hrv: *off$' "$scratch/kestrow.out" && grep -q '^HRV text: *(none)$' "$scratch/kestrow.out" ||
  fail "heart-rate variability was on without being chosen"
ok "kestrow shows no heart-rate variability until it is chosen"
grep -q '^stop sent: *yes' "$scratch/kestrow.out" || fail "no stop command after the good window"
ok "kestrow stopped by itself"
gain=$(sed -n 's/^gain: *//p' "$scratch/kestrow.out")
[ "${gain:-0}" -gt 0 ] || fail "no gain shown"
ok "kestrow's gain followed the sensor ($gain)"
grep -q '^hint line: *监测过程中' "$scratch/kestrow.out" || fail "hint line did not follow the start"
ok "kestrow's hint line followed the sensor"
lines=$(wc -l <"$WINEPREFIX/drive_c/rec.txt" 2>/dev/null || echo 0)
[ "$lines" -gt 200 ] || fail "the record file holds $lines samples"
ok "kestrow recorded $lines samples"

# --- zintra against the wireless receiver ---------------------------------------------------
# zintra is built for Windows once the wireless engine is (the build then has wireless/engine).
zintra=0
[ -d "$win/wireless/engine" ] && zintra=1
if [ "$zintra" = 0 ]; then
  echo "skipped: zintra (the wireless engine does not build for Windows in this tree)"
else
  kill "${pids[-1]}" 2>/dev/null || true
  start_sim 8 wireless --frame-log "$scratch/frames.txt" \
    --sensor addr=0x1A,battery=85,period=20,samples=20 \
    --sensor addr=0x2B,battery=60,gain=5,period=50,samples=40 \
    --sensor addr=0x3C,battery=42,period=40,samples=16 \
    --sensor addr=0x4D,battery=18,gain=2,period=100,samples=60
  work=$scratch/zintra
  mkdir -p "$work"
  cp "$win/bin/zintra-headless.exe" "$win/bin/orv-portable" "$work/"
  [ -f "$win/bin/OrvFilter.dll" ] && cp "$win/bin/OrvFilter.dll" "$work/"
  wine explorer /desktop=orv,1024x768 "$work/zintra-headless.exe" --com 8 --seconds 8 \
    --data-log 'C:\data.txt' --protocol-log 'C:\pro.txt' --wait-lost 20 \
    >"$scratch/zintra.out" 2>"$scratch/zintra.err" &
  run=$!
  for _ in $(seq 600); do
    grep -q '^wave samples held:' "$scratch/zintra.out" 2>/dev/null && break
    kill -0 "$run" 2>/dev/null || break
    sleep 0.1
  done
  sleep 1
  screenshot "$shots/zintra-wine.png"
  # The simulator ends: its pseudo-terminal goes, as a pulled adapter's port does.
  kill "$sim" 2>/dev/null || true
  wait "$run" || { cat "$scratch/zintra.out" "$scratch/zintra.err" >&2; fail "zintra-headless.exe failed"; }
  sed -i 's/\r$//' "$scratch/zintra.out" "$scratch/zintra.err"
  cat "$scratch/zintra.out" "$scratch/zintra.err"
  grep -q '^sensors listed: 4$' "$scratch/zintra.out" || fail "zintra did not list the four sensors"
  for addr in 1A 2B 3C 4D; do
    grep -q "^  传感器_$addr \[[0-9]*%\]$" "$scratch/zintra.out" || fail "sensor $addr not listed live"
  done
  ok "zintra lists its four sensors with their batteries"
  # zintra-headless clicked the strip's second icon: its sensor is shown, with the simulator's figures.
  second=$(sed -n 's/^  传感器_\([0-9A-F][0-9A-F]\) .*/\1/p' "$scratch/zintra.out" | sed -n 2p)
  declare -A gains=([1A]=3 [2B]=5 [3C]=3 [4D]=2) batteries=([1A]=85 [2B]=60 [3C]=42 [4D]=18)
  shown="^shown: 采样波形\\[传感器_$second\\]  address $((16#${second:-0}))  interval [0-9][0-9]* ms  rate .*"
  shown+="  gain ${gains[$second]:-?}  battery ${batteries[$second]:-?}%$"
  grep -q "$shown" "$scratch/zintra.out" || fail "zintra did not show the chosen sensor ${second:-?}'s figures"
  held=$(sed -n 's/^wave samples held: //p' "$scratch/zintra.out")
  [ "${held:-0}" -gt 100 ] || fail "the wave view holds ${held:-no} samples"
  ok "zintra shows the chosen sensor $second: its figures and $held samples of its wave"
  # The protocol log holds the frames the simulator sent, in its own line format.
  pro=$WINEPREFIX/drive_c/pro.txt
  [ -s "$pro" ] || fail "no protocol log"
  sed 's/\r$//' "$pro" >"$scratch/pro.lf"
  sed 's/\r$//' "$scratch/frames.txt" >"$scratch/frames.lf"
  [ "$(wc -l <"$scratch/pro.lf")" -gt 100 ] || fail "the protocol log holds $(wc -l <"$pro") frames"
  [ -z "$(grep -vxFf "$scratch/frames.lf" "$scratch/pro.lf" | head -n 1)" ] ||
    fail "the protocol log holds frames the simulator did not send"
  [ "$(grep -c $'\r$' "$pro")" = "$(wc -l <"$pro")" ] || fail "protocol log lines do not end in CR LF"
  data=$WINEPREFIX/drive_c/data.txt
  [ -s "$data" ] || fail "no data log"
  # One line per frame of the shown sensor: as many values as its frames carry.
  counts=$(awk -F, '{print NF}' "$data" | sort -u | tr '\n' ' ')
  for n in $counts; do
    case $n in 16 | 20 | 40 | 60) ;; *) fail "a data log line holds $n values, no sensor sends that many" ;; esac
  done
  ok "zintra logged $(wc -l <"$pro") frames and $(wc -l <"$data") data lines"
  [ "$(grep -c '^message: 通信端口已断开!' "$scratch/zintra.err")" = 1 ] ||
    fail "the pulled link was not told exactly once"
  grep -q '^link lost: yes$' "$scratch/zintra.out" || fail "the dialog did not close the lost link"
  grep -q '^open button: 打开$' "$scratch/zintra.out" || fail "the open button did not return to 打开"
  ok "zintra tells of the pulled link once and closes it"
fi

# --- installer and portable .zip ------------------------------------------------------------
installer=$(ls "$win"/orv-*-win64.exe 2>/dev/null | head -n 1)
[ -n "$installer" ] || fail "no installer in $win (cpack -G NSIS)"
wine "$installer" /S '/D=C:\orvtest' >/dev/null 2>&1
dir=$WINEPREFIX/drive_c/orvtest
programs=(kestrow.exe Uninstall.exe)
[ "$zintra" = 1 ] && programs+=(zintra.exe)
for f in "${programs[@]}"; do [ -f "$dir/$f" ] || fail "the installer did not install $f"; done
[ ! -e "$dir/orv-portable" ] || fail "the installer installed the portable marker"
menu=$(find "$WINEPREFIX/drive_c" -path '*Start Menu/Programs/orv/Kestrow.lnk' | head -n 1)
[ -n "$menu" ] || fail "no Start-menu entry for kestrow"
[ "$zintra" = 0 ] || [ -n "$(find "$WINEPREFIX/drive_c" -path '*Start Menu/Programs/orv/Zintra.lnk' | head -n 1)" ] ||
  fail "no Start-menu entry for zintra"
ok "silent install into a scratch prefix, with Start-menu entries"
version=$(wine "$dir/kestrow.exe" --version 2>/dev/null | tr -d '\r')
[ "$version" = "kestrow $(sed -n 's/^project(orv .*VERSION \([0-9.]*\)).*/\1/p' CMakeLists.txt)" ] ||
  fail "installed kestrow answered --version with '$version'"
ok "installed kestrow answers --version: $version"
if [ "$zintra" = 1 ]; then
  zversion=$(wine "$dir/zintra.exe" --version 2>/dev/null | tr -d '\r')
  [ "$zversion" = "zintra ${version#kestrow }" ] || fail "installed zintra answered --version with '$zversion'"
  ok "installed zintra answers --version: $zversion"
fi
# Started as a user starts it, from its Start-menu entry; a selection change is what writes the
# settings: the device list has the focus at start.
wine start /unix "$menu" >/dev/null 2>&1 &
run=$!
appdata=$(find "$WINEPREFIX/drive_c/users" -maxdepth 3 -type d -name AppData | head -n 1)/Roaming/orv
window=""
for _ in $(seq 300); do
  window=$(xdotool search --name 'Orvane' 2>/dev/null | head -n 1) && [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || fail "kestrow's Start-menu entry started no kestrow window"
sleep 2
# No window manager runs on the virtual display: give the dialog the keyboard ourselves.
xdotool windowfocus --sync "$window" key Down
for _ in $(seq 100); do [ -f "$appdata/kestrow.ini" ] && break; sleep 0.1; done
# No window manager to close it: end the program with the prefix's Wine server.
wineserver -k 2>/dev/null || true
wait "$run" 2>/dev/null || true
[ -f "$appdata/kestrow.ini" ] || fail "installed kestrow kept no settings in %APPDATA%\\orv"
[ -z "$(find "$dir" -newer "$installer" -name '*.ini' -o -newer "$installer" -name '*.txt')" ] ||
  fail "installed kestrow wrote into its own folder"
ok "kestrow started from its Start-menu entry keeps its settings in %APPDATA%\\orv"
if [ "$zintra" = 1 ]; then
  zmenu=$(find "$WINEPREFIX/drive_c" -path '*Start Menu/Programs/orv/Zintra.lnk' | head -n 1)
  wine start /unix "$zmenu" >/dev/null 2>&1 &
  run=$!
  window=""
  for _ in $(seq 300); do
    # Wine without the host's zh_CN locale writes the title's Chinese as "?" into WM_NAME, which
    # a search reads: the program's windows are found by class and their full titles compared.
    for w in $(xdotool search --class 'zintra\.exe' 2>/dev/null); do
      [ "$(LC_ALL=C.UTF-8 xdotool getwindowname "$w")" = 'Orv无线传感器演示软件' ] && window=$w
    done
    [ -n "$window" ] && break
    sleep 0.1
  done
  wineserver -k 2>/dev/null || true
  wait "$run" 2>/dev/null || true
  [ -n "$window" ] || fail "zintra's Start-menu entry started no zintra window"
  ok "zintra starts from its Start-menu entry"
fi
wine "$dir/Uninstall.exe" /S >/dev/null 2>&1
# The uninstaller runs a copy of itself and returns at once: wait for it to finish.
for _ in $(seq 300); do [ -e "$dir" ] || break; sleep 0.1; done
[ ! -e "$dir" ] || fail "the uninstaller left $(find "$dir" | head -n 3 | tr '\n' ' ')"
[ -z "$(find "$WINEPREFIX/drive_c" -path '*Start Menu/Programs/orv*' | head -n 1)" ] ||
  fail "the uninstaller left the Start-menu entries"
! wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\orv' >/dev/null 2>&1 ||
  fail "the uninstaller left its registry entry"
! wine reg query 'HKLM\Software\orv' >/dev/null 2>&1 || fail "the uninstaller left HKLM\Software\orv"
ok "uninstall leaves nothing (the user's settings in %APPDATA%\\orv stay, as on Windows)"

zip=$(ls "$win"/orv-*-win64.zip 2>/dev/null | head -n 1)
[ -n "$zip" ] || fail "no portable .zip in $win (cpack -G ZIP)"
unzip -q "$zip" -d "$scratch/portable"
top=$(dirname "$(find "$scratch/portable" -name kestrow.exe | head -n 1)")
[ -f "$top/orv-portable" ] || fail "the portable .zip lacks the orv-portable marker"
ok "portable .zip holds the programs and the portable marker"

echo "wine dialog checks: $checks passed"
