#!/usr/bin/env bash
# What the Windows programs tell the user when a folder refuses their files, under Wine on a
# virtual display: drive R: of the prefix is a read-only file system (a read-only mount in a
# mount namespace of the test's own), and so is %APPDATA%\orv, where the installed programs keep
# their settings. kestrow.exe asked to record on R: says the record file cannot be created because
# it may not write there (Wine reads a read-only file system as an access refusal; not "in use");
# zintra.exe asked to log there says so of its log; both say once that their settings cannot be
# saved, where they said nothing.
#
#   tests/ui/win32/honest_errors_under_wine.sh WIN_BUILD_DIR HOST_BUILD_DIR
# Needs to make a mount namespace (root, or unshare allowed); says "skipped" otherwise.
set -euo pipefail
if [ -z "${ORV_MOUNT_NAMESPACE:-}" ]; then
  if ! unshare -m true 2>/dev/null; then
    echo "skipped: read-only folders under Wine (no mount namespace can be made here)"
    exit 0
  fi
  ORV_MOUNT_NAMESPACE=1 exec unshare -m --propagation private "$0" "$@"
fi
cd "$(dirname "$0")/../../.."
win=$(realpath "$1")
host=$(realpath "$2")
. tests/ui/win32/wine_session.sh
export LANG=C.UTF-8
mounts=()
at_exit+=('for m in "${mounts[@]}"; do umount "$m" 2>/dev/null || true; done')
wine_session 1024x768

mkdir -p "$scratch/ro"
mount -t tmpfs -o ro tmpfs "$scratch/ro"
mounts+=("$scratch/ro")
ln -sfn "$scratch/ro" "$WINEPREFIX/dosdevices/r:"
appdata=$(find "$WINEPREFIX/drive_c/users" -maxdepth 3 -type d -name AppData | head -n 1)/Roaming
mkdir -p "$appdata/orv"
mount -t tmpfs -o ro tmpfs "$appdata/orv"
mounts+=("$appdata/orv")
ok "R: and %APPDATA%\\orv are read-only"

# The programs as installed: without the portable marker, settings go to %APPDATA%\orv.
work=$scratch/installed
mkdir -p "$work"
cp "$win/bin/kestrow-headless.exe" "$win/bin/zintra-headless.exe" "$work/"
[ -f "$win/bin/OrvFilter.dll" ] && cp "$win/bin/OrvFilter.dll" "$work/"
# How often a message, its text and detail on one line, was shown.
told() { tr -d '\r' <"$2" | tr '\n' ' ' | grep -o "$1" | wc -l; }

start_sim 7 pulse --bpm 72
wine explorer /desktop=orv,1024x768 "$work/kestrow-headless.exe" --com 7 --record 'R:\rec.txt' \
  >"$scratch/kestrow.out" 2>"$scratch/kestrow.err" ||
  { cat "$scratch/kestrow.out" "$scratch/kestrow.err" >&2; fail "kestrow-headless.exe failed"; }
cat "$scratch/kestrow.err"
[ "$(told '录存文件创建失败!  open R:\\rec.txt: no permission to write there' "$scratch/kestrow.err")" = 1 ] ||
  fail "kestrow did not say that the read-only folder refused its record file"
ok "kestrow: a record file the folder refuses is told as such, not as in use"
[ "$(told '设置无法保存，下次启动时不会保留!  create [^ ]*kestrow.ini.tmp: no permission to write there' "$scratch/kestrow.err")" = 1 ] ||
  fail "kestrow did not say once that its settings cannot be saved"
ok "kestrow: settings that cannot be saved are told once"
grep -q 'in use\|busy' "$scratch/kestrow.err" && fail "kestrow still says the file is in use"

start_sim 8 wireless --sensor addr=0x1A,battery=85
wine explorer /desktop=orv,1024x768 "$work/zintra-headless.exe" --com 8 --seconds 2 \
  --data-log 'R:\data.txt' >"$scratch/zintra.out" 2>"$scratch/zintra.err" ||
  { cat "$scratch/zintra.out" "$scratch/zintra.err" >&2; fail "zintra-headless.exe failed"; }
cat "$scratch/zintra.err"
grep -q '^data log: not open' <(tr -d '\r' <"$scratch/zintra.out") || fail "the data log box stayed ticked"
[ "$(told '数据日志文件无法写入，该日志已关闭! (open R:\\data.txt: no permission to write there (the folder is read-only or another user.s))' "$scratch/zintra.err")" = 1 ] ||
  fail "zintra did not say that the read-only folder refused its data log"
ok "zintra: a data log the folder refuses is told as such"
[ "$(told '设置无法保存，下次启动时不会保留! (create [^ ]*zintra-headless.ini.tmp: no permission to write there (the folder is read-only or another user.s))' "$scratch/zintra.err")" = 1 ] ||
  fail "zintra did not say once that its settings cannot be saved"
ok "zintra: settings that cannot be saved are told once"

echo "honest error checks: $checks passed"
