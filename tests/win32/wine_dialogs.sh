#!/usr/bin/env bash
# The Windows programs under Wine on a virtual X display, against the sensor simulator's
# pseudo-terminal mapped to a Wine COM port:
# - kestrow-headless.exe works the kestrow dialog as a user would: it shows 72 bpm, stops by
#   itself, records, and its hint line and gain follow the sensor; a screenshot is saved;
# - the installer installs silently into a scratch prefix, the installed programs answer
#   --version and keep their settings in %APPDATA%\orv, and the uninstaller leaves nothing.
# Test-only Wine settings (the "宋体" font replacement) are made here, in the scratch prefix.
#
#   tests/win32/wine_dialogs.sh WIN_BUILD_DIR HOST_BUILD_DIR [SCREENSHOT_DIR]
set -euo pipefail
cd "$(dirname "$0")/../.."
win=$(realpath "$1")
host=$(realpath "$2")
shots=$(realpath -m "${3:-$win/screenshots}")
mkdir -p "$shots"
scratch=$(mktemp -d)
export WINEPREFIX=$scratch/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LANG=C.UTF-8
export XDG_CONFIG_HOME=$scratch/config
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wineserver -k 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT

checks=0
ok() { checks=$((checks + 1)); echo "ok: $*"; }
fail() { echo "FAILED: $*" >&2; exit 1; }

# A virtual display of our own; Wine draws the window frames itself (explorer /desktop).
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$scratch/display" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -s "$scratch/display" ] && break; sleep 0.1; done
export DISPLAY=:$(cat "$scratch/display")

wineboot -i >/dev/null 2>&1
# Wine has no "宋体"; the dialogs ask for it by name, so point the name at a Song-style font.
for name in 宋体 SimSun; do
  wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "$name" /d "AR PL UMing CN" /f >/dev/null
done
ok "scratch prefix with the test font replacement"

# Starts the simulator on COM n and maps the Wine port COMn to its pseudo-terminal.
start_sim() {
  local com=$1
  shift
  "$host/tools/sensor_sim/sensor-sim" "$@" --com "$com" >"$scratch/sim.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do
    [ -L "$XDG_CONFIG_HOME/orv/ports/COM$com" ] && break
    sleep 0.1
  done
  local pty
  pty=$(readlink "$XDG_CONFIG_HOME/orv/ports/COM$com") || fail "the simulator did not register COM$com"
  ln -sf "$pty" "$WINEPREFIX/dosdevices/com$com"
}

# Saves the virtual display as a PNG.
screenshot() { xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng >"$1"; }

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

# --- installer and portable .zip ------------------------------------------------------------
installer=$(ls "$win"/orv-*-win64.exe 2>/dev/null | head -n 1)
[ -n "$installer" ] || fail "no installer in $win (cpack -G NSIS)"
wine "$installer" /S '/D=C:\orvtest' >/dev/null 2>&1
dir=$WINEPREFIX/drive_c/orvtest
for f in kestrow.exe Uninstall.exe; do [ -f "$dir/$f" ] || fail "the installer did not install $f"; done
[ ! -e "$dir/orv-portable" ] || fail "the installer installed the portable marker"
menu=$(find "$WINEPREFIX/drive_c" -path '*Start Menu/Programs/orv/Kestrow.lnk' | head -n 1)
[ -n "$menu" ] || fail "no Start-menu entry for kestrow"
ok "silent install into a scratch prefix, with Start-menu entries"
version=$(wine "$dir/kestrow.exe" --version 2>/dev/null | tr -d '\r')
[ "$version" = "kestrow $(sed -n 's/^project(orv .*VERSION \([0-9.]*\)).*/\1/p' CMakeLists.txt)" ] ||
  fail "installed kestrow answered --version with '$version'"
ok "installed kestrow answers --version: $version"
# A selection change is what writes the settings: the device list has the focus at start.
wine "$dir/kestrow.exe" >/dev/null 2>&1 &
run=$!
appdata=$(find "$WINEPREFIX/drive_c/users" -maxdepth 3 -type d -name AppData | head -n 1)/Roaming/orv
window=""
for _ in $(seq 300); do
  window=$(xdotool search --name 'Orvane' 2>/dev/null | head -n 1) && [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || fail "installed kestrow showed no window"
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
ok "installed kestrow keeps its settings in %APPDATA%\\orv"
wine "$dir/Uninstall.exe" /S >/dev/null 2>&1
# The uninstaller runs a copy of itself and returns at once: wait for it to finish.
for _ in $(seq 300); do [ -e "$dir" ] || break; sleep 0.1; done
[ ! -e "$dir" ] || fail "the uninstaller left $(find "$dir" | head -n 3 | tr '\n' ' ')"
[ -z "$(find "$WINEPREFIX/drive_c" -path '*Start Menu/Programs/orv*' | head -n 1)" ] ||
  fail "the uninstaller left the Start-menu entries"
! wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\orv' >/dev/null 2>&1 ||
  fail "the uninstaller left its registry entry"
ok "uninstall leaves nothing (the user's settings in %APPDATA%\\orv stay, as on Windows)"

zip=$(ls "$win"/orv-*-win64.zip 2>/dev/null | head -n 1)
[ -n "$zip" ] || fail "no portable .zip in $win (cpack -G ZIP)"
unzip -q "$zip" -d "$scratch/portable"
top=$(dirname "$(find "$scratch/portable" -name kestrow.exe | head -n 1)")
[ -f "$top/orv-portable" ] || fail "the portable .zip lacks the orv-portable marker"
ok "portable .zip holds the programs and the portable marker"

echo "wine dialog checks: $checks passed"
