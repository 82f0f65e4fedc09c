#!/usr/bin/env bash
# The Windows dialogs in the user's language and at 200 % under Wine, on a 1280 x 900 virtual
# display, against the sensor simulator:
# - an English UI language (LANG=en_US.UTF-8, as Wine reports en-US): kestrow's and zintra's
#   titles are Kestrow and Zintra, and no label, button, list item, system-menu item, hint
#   line, sensor name or message box is left in Chinese; screenshots;
# - a Chinese one (LC_ALL=zh_CN.UTF-8: Wine reads LC_ALL even where the machine has no such
#   locale): the same dialogs in Chinese;
# - 192 dots per inch (HKCU\Control Panel\Desktop\LogPixels): each dialog lies inside the work
#   area with its 退 出 button, and every picture is drawn at the dialog's scale; screenshots.
# The headless drivers print what the dialog shows and where (ui/win32/dialog_report.h).
#
#   tests/ui/win32/wine_language_dpi.sh WIN_BUILD_DIR HOST_BUILD_DIR [SCREENSHOT_DIR]
set -euo pipefail
cd "$(dirname "$0")/../../.."
win=$(realpath "$1")
host=$(realpath "$2")
shots=$(realpath -m "${3:-$win/screenshots}")
mkdir -p "$shots"
. tests/ui/win32/wine_session.sh
unset LC_ALL LC_MESSAGES LANGUAGE
ui=""
wine_session 1280x900
song_font
wineserver -w

work=$scratch/programs
mkdir -p "$work"
cp "$win/bin/kestrow-headless.exe" "$win/bin/zintra-headless.exe" "$win/bin/orv-portable" \
  "$win/bin/orv_en.txt" "$work/"
[ -f "$win/bin/OrvFilter.dll" ] && cp "$win/bin/OrvFilter.dll" "$work/"

# run_kestrow OUT [SHOT]: kestrow-headless against a 72 bpm sensor, the display saved while the
# dialog holds its last state.
run_kestrow() {
  start_sim 7 pulse --bpm 72
  env ${ui:+LC_ALL=$ui} wine explorer /desktop=orv,1280x900 "$work/kestrow-headless.exe" --com 7 --hold 4 \
    >"$1" 2>"$1.err" &
  local run=$!
  for _ in $(seq 1800); do
    grep -q '^window:' "$1" 2>/dev/null && break
    kill -0 "$run" 2>/dev/null || break
    sleep 0.1
  done
  sleep 1
  [ -z "${2:-}" ] || screenshot "$2"
  wait "$run" || { cat "$1" "$1.err" >&2; fail "kestrow-headless.exe failed"; }
  kill "$sim" 2>/dev/null || true
  sed -i 's/\r$//' "$1" "$1.err"
}

# run_zintra OUT [SHOT]: zintra-headless against four sensors; the simulator then ends, as a
# pulled adapter does, so the dialog tells of the lost link.
run_zintra() {
  start_sim 8 wireless --sensor addr=0x1A,battery=85,period=20,samples=20 \
    --sensor addr=0x2B,battery=60,gain=5,period=50,samples=40 \
    --sensor addr=0x3C,battery=42,period=40,samples=16 \
    --sensor addr=0x4D,battery=18,gain=2,period=100,samples=60
  env ${ui:+LC_ALL=$ui} wine explorer /desktop=orv,1280x900 "$work/zintra-headless.exe" --com 8 --seconds 6 \
    --wait-lost 20 >"$1" 2>"$1.err" &
  local run=$!
  for _ in $(seq 600); do
    grep -q '^window:' "$1" 2>/dev/null && break
    kill -0 "$run" 2>/dev/null || break
    sleep 0.1
  done
  sleep 1
  [ -z "${2:-}" ] || screenshot "$2"
  kill "$sim" 2>/dev/null || true
  wait "$run" || { cat "$1" "$1.err" >&2; fail "zintra-headless.exe failed"; }
  sed -i 's/\r$//' "$1" "$1.err"
}

# The lines of what a user reads: titles, labels, list items, menu items, hint, sensors, messages.
shown_texts() {
  grep -E '^(window title|text|item|menu|hint line|shown|open button|  传感器|  Sensor)|^message:' "$@" || true
}
han() { LC_ALL=C.UTF-8 grep -P '[\x{3400}-\x{9fff}]' "$@" || true; }

# --- an English UI language -----------------------------------------------------------------
export LANG=en_US.UTF-8
run_kestrow "$scratch/k-en.out" "$shots/kestrow-wine-en.png"
run_zintra "$scratch/z-en.out" "$shots/zintra-wine-en.png"
wineserver -k 2>/dev/null || true
cat "$scratch/k-en.out" "$scratch/z-en.out"
grep -qx 'window title: Kestrow' "$scratch/k-en.out" || fail "kestrow's title is not Kestrow"
grep -qx 'window title: Zintra' "$scratch/z-en.out" || fail "zintra's title is not Zintra"
ok "the window titles are Kestrow and Zintra"
grep -q '^hint line: *Monitoring\.\.\.\.\.\.$' "$scratch/k-en.out" || fail "kestrow's hint line is not English"
grep -qx 'text: Exit' "$scratch/k-en.out" || fail "kestrow's 退 出 is not Exit"
grep -q '^menu: &About Kestrow' "$scratch/k-en.out" || fail "kestrow's About item is not English"
grep -q '^item: Infrared pulse$' "$scratch/k-en.out" || fail "kestrow's sensor list is not English"
grep -q '^  Sensor_1A \[' "$scratch/z-en.out" || fail "zintra's sensors are not named in English"
grep -q '^message: The port was disconnected!' "$scratch/z-en.out.err" ||
  fail "zintra's lost-link message is not English"
left=$(shown_texts "$scratch/k-en.out" "$scratch/z-en.out" "$scratch/z-en.out.err" | han)
[ -z "$left" ] || fail "texts left in Chinese under en-US: $left"
n=$(shown_texts "$scratch/k-en.out" "$scratch/z-en.out" "$scratch/z-en.out.err" | wc -l)
ok "under en-US every one of $n texts both dialogs show is English"

# titled PROGRAM.exe TITLE: the program opens a window of that title (then all is ended).
titled() {
  wine "$1" >/dev/null 2>&1 &
  local run=$! window=""
  for _ in $(seq 300); do
    window=$(xdotool search --name "^$2\$" 2>/dev/null | head -n 1) && [ -n "$window" ] && break
    sleep 0.1
  done
  wineserver -k 2>/dev/null || true
  wait "$run" 2>/dev/null || true
  [ -n "$window" ]
}
# The catalogue ships with the installer and the .zip, and both copies find it.
installer=$(find "$win" -maxdepth 1 -name "orv-*-win64.exe" | head -n 1)
zip=$(find "$win" -maxdepth 1 -name "orv-*-win64.zip" | head -n 1)
if [ -n "$installer" ] && [ -n "$zip" ]; then
  wine "$installer" /S '/D=C:\orven' >/dev/null 2>&1
  [ -f "$WINEPREFIX/drive_c/orven/orv_en.txt" ] || fail "the installer did not install orv_en.txt"
  titled 'C:\orven\kestrow.exe' Kestrow || fail "installed kestrow did not open in English"
  titled 'C:\orven\zintra.exe' Zintra || fail "installed zintra did not open in English"
  unzip -q "$zip" -d "$scratch/portable"
  top=$(dirname "$(find "$scratch/portable" -name kestrow.exe | head -n 1)")
  [ -f "$top/orv_en.txt" ] || fail "the portable .zip lacks orv_en.txt"
  titled "$top/kestrow.exe" Kestrow || fail "unpacked kestrow did not open in English"
  ok "installed and unpacked, kestrow and zintra open in English under en-US"
else
  echo "skipped: the installed and unpacked programs (no installer or .zip in $win: cpack -G \"NSIS;ZIP\")"
fi

# --- a Chinese UI language ------------------------------------------------------------------
ui=zh_CN.UTF-8
run_kestrow "$scratch/k-zh.out"
run_zintra "$scratch/z-zh.out"
wineserver -k 2>/dev/null || true
grep -qx 'window title: Orvane系列' "$scratch/k-zh.out" || fail "kestrow's title is not Chinese"
grep -qx 'window title: Orv无线传感器演示软件' "$scratch/z-zh.out" || fail "zintra's title is not Chinese"
for want in 'text: 退 出' 'text: 监测过程中......' 'menu: 稳健脉率'; do
  grep -qxF "$want" "$scratch/k-zh.out" || fail "kestrow under zh-CN lacks '$want'"
done
grep -q '^  传感器_1A \[' "$scratch/z-zh.out" || fail "zintra's sensors are not named in Chinese"
grep -q '^message: 通信端口已断开!' "$scratch/z-zh.out.err" || fail "zintra's message is not Chinese"
ok "under zh-CN both dialogs speak Chinese"

# --- 200 % ----------------------------------------------------------------------------------
wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 192 /f >/dev/null
wineserver -w
run_kestrow "$scratch/k-200.out" "$shots/kestrow-wine-200.png"
run_zintra "$scratch/z-200.out" "$shots/zintra-wine-200.png"
wineserver -k 2>/dev/null || true
grep -E '^(dpi|scale|work area|window|control|picture):' "$scratch/k-200.out" "$scratch/z-200.out"
# inside OUT ID: the window and control ID lie inside the work area.
inside() {
  local work
  read -r -a work <<<"$(sed -n 's/^work area: //p' "$1")"
  for what in window "control $2"; do
    local r
    read -r -a r <<<"$(sed -n "s/^$what: //p" "$1")"
    [ "${#r[@]}" = 4 ] || fail "$1 does not say where the $what is"
    [ "${r[0]}" -ge "${work[0]}" ] && [ "${r[1]}" -ge "${work[1]}" ] &&
      [ "${r[2]}" -le "${work[2]}" ] && [ "${r[3]}" -le "${work[3]}" ] ||
      fail "the $what (${r[*]}) is not inside the work area (${work[*]})"
  done
}
# scaled OUT W H: a picture of the design's W x H is shown at the dialog's scale (rounded).
scaled() {
  local scale w h
  scale=$(sed -n 's/^scale: \([0-9]*\)%$/\1/p' "$1")
  w=$(((${2} * scale + 50) / 100))
  h=$(((${3} * scale + 50) / 100))
  grep -Eq "^picture: ($((w - 1))|$w|$((w + 1)))x($((h - 1))|$h|$((h + 1)))$" "$1" ||
    fail "no ${2}x${3} picture at ${scale}% (${w}x${h}) in $1"
}
for out in "$scratch/k-200.out" "$scratch/z-200.out"; do
  grep -qx 'dpi: 192' "$out" || fail "the programs do not see 192 dots per inch"
  scale=$(sed -n 's/^scale: \([0-9]*\)%$/\1/p' "$out")
  [ "${scale:-0}" -gt 100 ] || fail "the dialog is not scaled up at 192 dpi (${scale:-no} %)"
done
inside "$scratch/k-200.out" 1016
inside "$scratch/z-200.out" 1016
ok "at 192 dpi both dialogs and their 退 出 buttons lie inside the 1280 x 900 work area"
scaled "$scratch/k-200.out" 330 50
scaled "$scratch/k-200.out" 180 136
scaled "$scratch/z-200.out" 264 44
ok "at 192 dpi the banner, the arm picture and the logo are scaled with the dialog"
grep -q '^  传感器_1A \[' "$scratch/z-200.out" || fail "zintra at 192 dpi lists no sensors"
rate=$(sed -n 's/^pulse rate: *//p' "$scratch/k-200.out")
[ "${rate:-0}" -ge 69 ] && [ "${rate:-0}" -le 75 ] || fail "kestrow at 192 dpi showed ${rate:-no} bpm"
ok "at 192 dpi kestrow measures $rate bpm and zintra lists its sensors"

echo "wine language and dpi checks: $checks passed"
