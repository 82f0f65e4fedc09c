#!/usr/bin/env bash
# The Debian package as a user gets it: builds it from a finished hardened build (default
# build/package, the "package" preset; the "default" preset's build, tests and all, will do), unpacks it into a scratch root and runs the installed
# programs there with a clean home folder. Checks the validators (lintian, AppStream, desktop
# files), licence and addresses, icons and manual pages, that a second build of the same commit
# in another folder gives the same bytes, the filter library's origin (the package's private
# folder, seen by the dynamic loader), that settings and the debug file land in the user's
# folders, and that nothing is written into the installed folders or the current folder.
#
#   tests/install/package_test.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$(realpath "${1:-build/package}")
source_dir=$PWD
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
appstreamcli validate --pedantic --no-net "$root"/usr/share/metainfo/*.metainfo.xml
ok "appstreamcli validate --pedantic --no-net"
for id in org.orv.kestrow org.orv.zintra; do
  for side in 16 22 24 32 48 64 128 256; do
    icon=$root/usr/share/icons/hicolor/${side}x$side/apps/$id.png
    [[ $(file -b "$icon") == *"$side x $side"* ]] || fail "no ${side}x$side icon for $id"
  done
done
ok "hicolor icons from 16 to 256 px for both programs"
appstreamcli compose --no-color --origin=orv --result-root="$scratch/compose" \
  --hints-dir="$scratch/hints" "$root" >"$scratch/compose.log" 2>&1 ||
  { cat "$scratch/compose.log" >&2; fail "appstreamcli compose"; }
# The hints file lists every tag compose knows, then each unit with the hints it raised.
hints=$scratch/hints/orv.hints.yaml
units=$(grep -c "^- Unit:" "$hints" || true)
if [ "$units" -lt 1 ] || [ "$(grep -c '^  Hints: \[\]$' "$hints" || true)" -ne "$units" ]; then
  sed -n '/^- Unit:/,$p' "$hints" >&2
  fail "appstreamcli compose raised hints"
fi
catalog=$scratch/compose/usr/share/swcatalog/xml/orv.xml.gz
for id in org.orv.kestrow org.orv.zintra; do
  zgrep -q "<id>$id</id>" "$catalog" || fail "compose dropped $id"
  zgrep -q "<icon type=\"cached\" width=\"128\" height=\"128\">$id.png</icon>" "$catalog" ||
    fail "compose found no 128 px icon for $id"
done
ok "appstreamcli compose takes both programs with their icons"

lintian --display-info --no-tag-display-limit "$deb" >"$scratch/lintian.log" 2>&1 || true
if grep -E "^[EW]: |hardening" "$scratch/lintian.log"; then fail "lintian"; fi
ok "lintian: no error, warning or hardening note ($(grep -c . "$scratch/lintian.log") other lines)"

# Licence and addresses: MIT everywhere, and no address the builder did not give.
doc=$root/usr/share/doc/orv
grep -q "^License: MIT$" "$doc/copyright" || fail "the copyright file does not name the MIT licence"
grep -qF "Permission is hereby granted, free of charge" "$doc/copyright" || fail "no licence text"
[ -f "$doc/README.md" ] || fail "no README in /usr/share/doc/orv"
! grep -rIl "example\.\(org\|com\)" "$root" || fail "a placeholder address is in the package"
cache() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
changelog_day=$(date -u -d "$(zcat "$doc/changelog.gz" | sed -n 's/^ -- .*  //p' | head -n 1)" +%Y-%m-%d)
for m in "$root"/usr/share/metainfo/*.metainfo.xml; do
  for want in "<project_license>MIT</project_license>" "<metadata_license>CC0-1.0</metadata_license>" \
    "<developer_name>" "date=\"$changelog_day\"" "<li>"; do
    grep -qF "$want" "$m" || fail "$(basename "$m") lacks $want"
  done
  if [ -z "$(cache ORV_HOMEPAGE_URL)$(cache ORV_BUGTRACKER_URL)$(cache ORV_SOURCE_URL)" ]; then
    ! grep -q "<url" "$m" || fail "$(basename "$m") names an address nobody gave"
  fi
done
ok "MIT licence, developer, release notes dated $changelog_day, README; no invented address"

# Every address the builder gives lands where it belongs (a configure only, at a test domain).
(cd "$source_dir" && cmake -S . -B "$scratch/addresses" -G Ninja -DORV_BUILD_TESTS=OFF \
  -DORV_BUILD_BENCH=OFF -DORV_HOMEPAGE_URL=https://orv.test/ -DORV_BUGTRACKER_URL=https://orv.test/issues \
  -DORV_SOURCE_URL=https://orv.test/src -DORV_SCREENSHOT_URL=https://orv.test/shots \
  -DORV_DEB_MAINTAINER="Orv Test <maintainer@orv.test>" >"$scratch/addresses.log" 2>&1) ||
  { cat "$scratch/addresses.log" >&2; fail "configure with addresses"; }
given=$scratch/addresses/packaging
for app in kestrow zintra; do
  m=$given/org.orv.$app.metainfo.xml
  for want in '<url type="homepage">https://orv.test/</url>' '<url type="bugtracker">https://orv.test/issues</url>' \
    '<url type="vcs-browser">https://orv.test/src</url>' "<image>https://orv.test/shots/$app.png</image>"; do
    grep -qF "$want" "$m" || fail "$(basename "$m") lacks $want"
  done
done
appstreamcli validate --pedantic --no-net "$given"/*.metainfo.xml >/dev/null || fail "metainfo with addresses"
grep -q "^Source: https://orv.test/src$" "$given/copyright" || fail "copyright lacks Source"
grep -q "^Upstream-Contact: Orv Test <maintainer@orv.test>$" "$given/copyright" || fail "copyright lacks the contact"
grep -q 'CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://orv.test/"' "$scratch/addresses/CPackConfig.cmake" || fail "no Homepage"
ok "addresses given at configure time land in the AppStream files, the copyright and the control file"

# Every option of every program's --help is in its manual page, made from that same text.
for p in kestrow zintra kestrow-headless zintra-headless sensor-sim kestrow-offline zintra-capture; do
  page=$root/usr/share/man/man1/$p.1.gz
  [ -f "$page" ] || fail "no manual page for $p"
  zcat "$page" | grep -q '^\.nh$' || fail "$p(1) lets names hyphenate"
  for option in $("$root/usr/bin/$p" --help | grep -oE -- '--[a-z0-9][a-z0-9-]*' | sort -u); do
    zcat "$page" | grep -qF -- "${option//-/\\-}" || fail "$p(1) lacks $option"
  done
done
ok "every option of every program in its gzip-compressed manual page"

# A second build of the same commit in another folder, at another time, gives the same bytes.
# Shown on the native package; a cross build (its own toolchain file) is not built twice.
if [ -n "$(cache CMAKE_TOOLCHAIN_FILE)" ]; then
  ok "second build left to the native package (this one is cross-built)"
else
  again=$(dirname "$build")/$(basename "$build")-again
  rm -rf "$again"
  args=(-DORV_DEB_MAINTAINER="$(cache ORV_DEB_MAINTAINER)")
  # No compiler cache for the second build: a cache that ignores the build folder (ccache with
  # CCACHE_NOHASHDIR) hands out objects whose debug information names another folder.
  launcher=$(cache CMAKE_CXX_COMPILER_LAUNCHER)
  (cd "$source_dir" && cmake --preset package -B "$again" "${args[@]}" >"$scratch/again.log" 2>&1 &&
    cmake --build "$again" -j "$(($(nproc) + 1))" >>"$scratch/again.log" 2>&1 &&
    cd "$again" && cpack -G DEB >>"$scratch/again.log" 2>&1) || { tail -n 30 "$scratch/again.log" >&2; fail "second build"; }
  deb_again=$(ls "$again"/package/orv_*.deb)
  if ! cmp -s "$deb" "$deb_again"; then
    mkdir -p "$scratch/again-root"
    dpkg-deb -x "$deb_again" "$scratch/again-root"
    diff -r "$root" "$scratch/again-root" >&2 || true
    [ -z "$launcher" ] || echo "note: $build was built through $launcher; build it without one" >&2
    fail "two builds of the package differ"
  fi
  rm -rf "$again"
  ok "a second build in another folder gives a byte-identical package ($(stat -c %s "$deb") bytes)"
fi
[ -f "$root/usr/share/orv/translations/orv_en.qm" ] || fail "no English catalogue"
ok "English catalogue in the data folder"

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

for p in kestrow zintra kestrow-headless zintra-headless sensor-sim kestrow-offline zintra-capture; do
  [[ $("$bin/$p" --version) =~ ^$p\ [0-9.]+$ ]] || fail "$p --version"
  [[ $("$bin/$p" --help) == *"Usage: $p"* ]] || fail "$p --help"
done
ok "--help and --version of every installed program, without a display"

start_sim 7 pulse --bpm 72
LD_DEBUG=files QT_QPA_PLATFORM=offscreen "$bin/kestrow-headless" --com 7 --png "$scratch/kestrow.png" \
  --record "$scratch/record.txt" --timeout 60 >"$scratch/headless.out" 2>"$scratch/headless.err" ||
  { cat "$scratch/headless.out" "$scratch/headless.err" >&2; fail "installed kestrow-headless"; }
stop_sim
grep -q "^pulse rate: *7[0-4]$" "$scratch/headless.out" || { cat "$scratch/headless.out" >&2; fail "pulse rate"; }
grep -q "^robust rate: *7[0-4]\.[0-9] (trusted)$" "$scratch/headless.out" ||
  { cat "$scratch/headless.out" >&2; fail "robust rate"; }
ok "installed kestrow-headless against the installed simulator: $(grep '^pulse rate' "$scratch/headless.out"), $(grep '^robust rate' "$scratch/headless.out")"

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
"$build/bin/zintra-headless" --com 8 --seconds 1 --screenshot "$scratch/tree.png" >"$scratch/tree.out" 2>&1 ||
  { cat "$scratch/tree.out" >&2; fail "build tree's zintra-headless"; }
[ "$build/bin/zintra-headless.ini" -nt "$scratch/stamp" ] || fail "the build tree's zintra-headless.ini was not written"
[ ! -e "$XDG_CONFIG_HOME/orv/zintra-headless.ini" ] || fail "the build tree's zintra-headless wrote into XDG_CONFIG_HOME"
ok "zintra-headless run from the build tree keeps its settings beside itself"
"$bin/zintra-headless" --com 8 --seconds 3 --screenshot "$scratch/zintra.png" >"$scratch/zintra.out" 2>&1 ||
  { cat "$scratch/zintra.out" >&2; fail "installed zintra-headless"; }
stop_sim
grep -q "sensors listed: 2" "$scratch/zintra.out" || { cat "$scratch/zintra.out" >&2; fail "zintra-headless's list"; }
ok "installed zintra-headless against the installed simulator"

grep -qi "^\[Com\]" "$XDG_CONFIG_HOME/orv/kestrow.ini" || fail "no kestrow.ini in XDG_CONFIG_HOME"
[ -f "$XDG_CONFIG_HOME/orv/zintra-headless.ini" ] || fail "no zintra-headless.ini in XDG_CONFIG_HOME"
ok "settings in the scratch XDG_CONFIG_HOME: $(cd "$XDG_CONFIG_HOME/orv" && ls -- *.ini | tr '\n' ' ')"
[ -s "$HOME/.local/state/orv/KestrowDlg.txt" ] || fail "no debug file in the user's state folder"
ok "debug file in the user's state folder ($(wc -l <"$HOME/.local/state/orv/KestrowDlg.txt") lines)"

snapshot >"$scratch/after"
diff "$scratch/before" "$scratch/after" || fail "something was written into the installed folders"
[ -z "$(ls -A "$scratch/cwd")" ] || fail "something was written into the current folder: $(ls -A "$scratch/cwd")"
ok "nothing written into the installed folders or the current folder"
echo "package test: $checks checks passed"
