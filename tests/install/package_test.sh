#!/usr/bin/env bash
# The Debian package as a user gets it: builds it from a finished build (default build/default),
# unpacks it into a scratch root and runs the installed programs there with a clean home folder.
# Checks the validators, the filter library's origin (the package's private folder, seen by the
# dynamic loader), that settings and the debug file land in the user's folders, and that nothing
# is written into the installed folders or the current folder.
#
#   tests/install/package_test.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$(realpath "${1:-build/default}")
scratch=$(mktemp -d)
root=$scratch/root
sim=""
cleanup() {
  if [ -n "$sim" ]; then kill "$sim" 2>/dev/null || true; wait "$sim" 2>/dev/null || true; fi
  rm -rf "$scratch"
}
trap cleanup EXIT

checks=0
ok() { checks=$((checks + 1)); echo "ok: $*"; }
fail() { echo "FAILED: $*" >&2; exit 1; }

# Starts the installed simulator with the given arguments and waits for its COM link.
start_sim() {
  local com=$1
  shift
  "$bin/sensor-sim" "$@" --com "$com" >"$scratch/sim.log" 2>&1 &
  sim=$!
  for _ in $(seq 50); do
    [ -L "$XDG_CONFIG_HOME/orv/ports/COM$com" ] && return
    sleep 0.1
  done
  fail "the installed simulator did not register COM$com"
}
stop_sim() {
  kill "$sim" 2>/dev/null || true
  wait "$sim" 2>/dev/null || true
  sim=""
}

echo "-- building the package"
(cd "$build" && cpack -G DEB >/dev/null 2>&1) || (cd "$build" && cpack -G DEB)
deb=$(ls "$build"/package/orv_*.deb)
dpkg-deb -x "$deb" "$root"
ok "package $(basename "$deb") built and unpacked"

depends=$(dpkg-deb -f "$deb" Depends)
[[ $depends == *fonts-arphic-uming* && $depends == *libqt6widgets6* ]] || fail "Depends: $depends"
[[ $(dpkg-deb -f "$deb" Description) == *dialout* ]] || fail "the description does not name the dialout group"
ok "Depends from the shared libraries plus the font; the description names dialout"

desktop-file-validate "$root"/usr/share/applications/*.desktop
ok "desktop-file-validate"
appstreamcli validate --no-net "$root"/usr/share/metainfo/*.metainfo.xml
ok "appstreamcli validate --no-net"
for id in org.orv.kestrow org.orv.zintra; do
  [ -f "$root/usr/share/icons/hicolor/48x48/apps/$id.png" ] || fail "no 48x48 icon for $id"
done
ok "hicolor icons"

filter=$(ls "$root"/usr/lib/*/orv/libOrvFilter.so)
[ ! -e "$root/usr/bin/orv-portable" ] || fail "the build tree's marker was installed"
bin=$root/usr/bin
snapshot() { (cd "$root" && find . -printf '%p %s %T@ %m\n' | sort); }
snapshot >"$scratch/before"

# A user with a clean home; the programs run from an empty current folder.
export HOME=$scratch/home XDG_CONFIG_HOME=$scratch/config
unset XDG_STATE_HOME DISPLAY WAYLAND_DISPLAY
mkdir -p "$HOME" "$scratch/cwd"
cd "$scratch/cwd"

for p in kestrow zintra kestrow-headless zintra-demo sensor-sim kestrow-offline zintra-capture; do
  [[ $("$bin/$p" --version) =~ ^$p\ [0-9.]+$ ]] || fail "$p --version"
  [[ $("$bin/$p" --help) == *"usage: $p"* ]] || fail "$p --help"
done
ok "--help and --version of every installed program, without a display"

start_sim 7 pulse --bpm 72
LD_DEBUG=files QT_QPA_PLATFORM=offscreen "$bin/kestrow-headless" --com 7 --png "$scratch/kestrow.png" \
  --record "$scratch/record.txt" --timeout 60 >"$scratch/headless.out" 2>"$scratch/headless.err" ||
  { cat "$scratch/headless.out" "$scratch/headless.err" >&2; fail "installed kestrow-headless"; }
stop_sim
grep -q "^pulse rate: *7[0-4]$" "$scratch/headless.out" || { cat "$scratch/headless.out" >&2; fail "pulse rate"; }
ok "installed kestrow-headless against the installed simulator: $(grep '^pulse rate' "$scratch/headless.out")"

# The loader's own account of every file it opened for the filter library.
loaded=$(sed -n 's/.*file=\([^ ]*libOrvFilter\.so\).*/\1/p' "$scratch/headless.err" | sort -u)
[ -n "$loaded" ] || fail "libOrvFilter.so was not loaded"
for f in $loaded; do
  [ "$(realpath "$f")" = "$(realpath "$filter")" ] || fail "libOrvFilter.so loaded from $f"
done
ok "libOrvFilter.so came from the package's private folder (${filter#"$root"})"

"$bin/kestrow-offline" "$scratch/record.txt" >"$scratch/offline.out" || fail "installed kestrow-offline"
grep -q . "$scratch/offline.out" || fail "kestrow-offline printed nothing"
ok "installed kestrow-offline over the recording"

start_sim 8 wireless --sensor addr=0x1A,battery=85,period=20,samples=20 --sensor addr=0x2B,battery=60
# The same program run from the build tree keeps its settings beside itself, as it always did.
touch "$scratch/stamp"
"$build/bin/zintra-demo" --com 8 --seconds 1 --screenshot "$scratch/tree.png" >"$scratch/tree.out" 2>&1 ||
  { cat "$scratch/tree.out" >&2; fail "build tree's zintra-demo"; }
[ "$build/bin/zintra-demo.ini" -nt "$scratch/stamp" ] || fail "the build tree's zintra-demo.ini was not written"
[ ! -e "$XDG_CONFIG_HOME/orv/zintra-demo.ini" ] || fail "the build tree's zintra-demo wrote into XDG_CONFIG_HOME"
ok "zintra-demo run from the build tree keeps its settings beside itself"
"$bin/zintra-demo" --com 8 --seconds 3 --screenshot "$scratch/zintra.png" >"$scratch/zintra.out" 2>&1 ||
  { cat "$scratch/zintra.out" >&2; fail "installed zintra-demo"; }
stop_sim
grep -q "sensors listed: 2" "$scratch/zintra.out" || { cat "$scratch/zintra.out" >&2; fail "zintra-demo's list"; }
ok "installed zintra-demo against the installed simulator"

grep -qi "^\[Com\]" "$XDG_CONFIG_HOME/orv/kestrow.ini" || fail "no kestrow.ini in XDG_CONFIG_HOME"
[ -f "$XDG_CONFIG_HOME/orv/zintra-demo.ini" ] || fail "no zintra-demo.ini in XDG_CONFIG_HOME"
ok "settings in the scratch XDG_CONFIG_HOME: $(cd "$XDG_CONFIG_HOME/orv" && ls -- *.ini | tr '\n' ' ')"
[ -s "$HOME/.local/state/orv/KestrowDlg.txt" ] || fail "no debug file in the user's state folder"
ok "debug file in the user's state folder ($(wc -l <"$HOME/.local/state/orv/KestrowDlg.txt") lines)"

snapshot >"$scratch/after"
diff "$scratch/before" "$scratch/after" || fail "something was written into the installed folders"
[ -z "$(ls -A "$scratch/cwd")" ] || fail "something was written into the current folder: $(ls -A "$scratch/cwd")"
ok "nothing written into the installed folders or the current folder"
echo "package test: $checks checks passed"
