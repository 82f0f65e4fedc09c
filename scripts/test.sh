#!/usr/bin/env bash
# Sets up, builds and runs every test: the normal build, the Debian package installed into a
# scratch root, the arm64 build with its tests under qemu and its package, the address+undefined
# sanitizer build, the thread-sanitizer build of the threaded parts, short fuzz runs of the
# parsers, and the Windows builds with their tests under Wine (ORV_WINDOWS=0 leaves the Windows
# part out).
set -euo pipefail
cd "$(dirname "$0")/.."
windows=${ORV_WINDOWS:-1}
if [ "$windows" = 1 ]; then scripts/setup.sh --arm64 --windows; else scripts/setup.sh --arm64; fi
export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)
# One compile more than there are cores keeps them busy while another job links or reads.
build_jobs=$((jobs + 1))
fuzz_seconds=${ORV_FUZZ_SECONDS:-10}

# Each step says when it starts, so a run's log shows where the time goes.
step() { printf '\n=== %s === (at %d min %02d s)\n' "$*" $((SECONDS / 60)) $((SECONDS % 60)); }
passed=0
# Runs a command that runs ctest and adds the cases of ctest's summary to the total.
run_counted() {
  local log
  log=$(mktemp)
  "$@" 2>&1 | tee "$log"
  local status=${PIPESTATUS[0]}
  local total
  total=$(sed -n 's/.* tests failed out of \([0-9]*\).*/\1/p' "$log" | tail -n 1)
  rm -f "$log"
  [ "$status" -eq 0 ] || exit "$status"
  passed=$((passed + ${total:-0}))
}
run_ctest() { run_counted ctest "$@"; }
# A step that is one check of its own: its title, then the command, which counts as one test.
check_step() {
  step "$1"
  shift
  "$@"
  passed=$((passed + 1))
}
# Many steps wait on the simulator's real time more than they use the processor: a cross build
# runs beside them at the lowest priority, taking only what they leave. A failed step ends the
# run, and the build beside it goes too, with its compilers. Its own session (so that it can be
# ended whole) is, where the kernel groups sessions for the scheduler, a group as heavy as the
# run's own whatever its nice value: the group is made the lightest too.
build_beside() {
  beside_log=$(mktemp)
  setsid bash -c '{ echo 19 >/proc/self/autogroup; } 2>/dev/null || true
    exec nice -n 19 cmake --build --preset "$1" -j "$2"' build_beside "$1" "$build_jobs" \
    >"$beside_log" 2>&1 &
  beside_build=$!
  trap 'kill -- -"$beside_build" 2>/dev/null || true' EXIT
}
# Waits for that build and shows what it printed; its failure ends the run.
await_build() {
  local status=0
  wait "$beside_build" || status=$?
  trap - EXIT
  cat "$beside_log"
  rm -f "$beside_log"
  [ "$status" -eq 0 ] || exit "$status"
}

step "formatting"
scripts/format.sh --check
echo "every C++ file is formatted"

step "translations"
scripts/check-translations.sh

# The package needs a maintainer; without the builder's own (DEBFULLNAME, DEBEMAIL) the test
# names itself at a domain that cannot exist.
maintainer=()
[ -n "${DEBEMAIL:-}" ] || maintainer=(-DORV_DEB_MAINTAINER="orv package test <package-test@orv.invalid>")
step "build (warnings as errors, the package's hardening flags)"
cmake --preset default "${maintainer[@]}" >/dev/null
cmake --build --preset default -j "$build_jobs"
# The arm64 build goes beside the tests and the package's check.
cmake --preset arm64 "${maintainer[@]}" >/dev/null
build_beside arm64
step "tests"
run_ctest --test-dir build/default --output-on-failure -j "$jobs"
step "Debian package, installed into a scratch root"
# The tested build is the package's: the package test's second build, without tests, must give
# the same bytes.
tests/install/package_test.sh build/default
passed=$((passed + 1))

step "arm64: cross build, tests under qemu, the same offline figures, the package"
await_build
# The x86-64 Windows build goes beside the tests under qemu, many of which wait on real time.
if [ "$windows" = 1 ]; then
  # The dialogs' resources are written by the native build's tool, from the same tables and
  # pictures as the Linux dialogs (without it each Windows build would make its own).
  resources=-DORV_WIN_RESOURCES="$PWD/build/default/tools/orv-win-resources"
  cmake --preset mingw64 "$resources" >/dev/null
  build_beside mingw64
fi
run_counted tests/arm64/arm64_test.sh build/arm64 build/default
passed=$((passed + 1))

step "address + undefined sanitizers (clang), and the fuzzers from the same build"
cmake --preset asan >/dev/null
# The unit tests, the dialog's threaded end-to-end test, which the sanitizers ran before it
# got the e2e label, and the fuzzers: one build, its code instrumented for the fuzzers' coverage.
cmake --build --preset asan -j "$build_jobs" --target tests_unit zintra_dlg_threads_test fuzzers
export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp"
run_ctest --test-dir build/asan --output-on-failure -j "$jobs" -L unit
run_ctest --test-dir build/asan --output-on-failure -R '^ZintraDlgThreads[.]'
unset ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS

step "fuzzing, ${fuzz_seconds}s per parser"
# One parser per core: each run is single-threaded and lasts its set time.
fuzz_one() {
  local out
  out=$("$1" -max_total_time="$fuzz_seconds" -max_len=4096 -print_final_stats=1 2>&1) ||
    { printf '%s\n' "$out" | tail -n 40; echo "-- $(basename "$1") FAILED"; return 1; }
  printf -- '-- %s\n%s\n' "$(basename "$1")" "$(printf '%s\n' "$out" | tail -n 3)"
}
export -f fuzz_one
export fuzz_seconds
find build/asan/fuzz -maxdepth 1 -name 'fuzz_*' -type f -executable -print0 | sort -z |
  xargs -0 -n 1 -P "$jobs" bash -c 'fuzz_one "$0"'

if [ -n "$(ctest --test-dir build/default -N -L threads 2>/dev/null | grep 'Test #' || true)" ]; then
  step "thread sanitizer"
  cmake --preset tsan >/dev/null
  cmake --build --preset tsan -j "$build_jobs" --target tests_threads
  TSAN_OPTIONS=halt_on_error=1 run_ctest --test-dir build/tsan --output-on-failure -j "$jobs" -L threads
fi

if [ "$windows" = 1 ]; then
  step "Windows x86-64 build (mingw-w64), its tests under Wine"
  await_build
  # Every program under Wine goes through the one wineserver: beyond eight at once the tests end
  # no sooner.
  run_ctest --test-dir build/mingw64 --output-on-failure -j "$((jobs < 8 ? jobs : 8))"
  # The installer and the portable .zip, which the dialogs' check installs and unpacks.
  (cd build/mingw64 && cpack -G "NSIS;ZIP" >/dev/null)
  # The i686 build goes beside the checks under Wine, which wait on the simulator and the dialogs.
  cmake --preset mingw32 "$resources" >/dev/null
  build_beside mingw32
  check_step "Windows tools against the Linux ones" \
    tests/windows/tools_match_linux.sh build/default build/mingw64
  check_step "Windows serial line against the simulator, under Wine" \
    tests/windows/serial_under_wine.sh build/default build/mingw64
  check_step "zintra-capture.exe against the Linux one on the same simulator stream, under Wine" \
    tests/windows/capture_under_wine.sh build/default build/mingw64
  check_step "Windows dialogs under Wine on Xvfb, installer and portable .zip" \
    tests/ui/win32/wine_dialogs.sh build/mingw64 build/default
  check_step "kestrow.exe's recording when the automatic stop comes under its save prompt, under Wine" \
    tests/ui/win32/kestrow_record_under_wine.sh build/mingw64 build/default
  check_step "What the Windows programs say when a folder refuses their files, under Wine" \
    tests/ui/win32/honest_errors_under_wine.sh build/mingw64 build/default
  check_step "zintra.exe's link held through opens, closes and pulls, under Wine" \
    tests/ui/win32/zintra_link_under_wine.sh build/mingw64 build/default
  check_step "Windows dialogs in English and Chinese, and at 192 dots per inch, under Wine" \
    tests/ui/win32/wine_language_dpi.sh build/mingw64 build/default
  step "Windows i686 build, the dialogs included (built, not run: 32-bit Wine is not installed)"
  await_build
  for program in kestrow zintra kestrow-offline zintra-capture; do
    file build/mingw32/bin/$program.exe | grep -q 'PE32 executable.*Intel 80386' ||
      { echo "build/mingw32/bin/$program.exe is not a 32-bit Windows program" >&2; exit 1; }
  done
  passed=$((passed + 1))
fi

step "all tests passed"
echo "tests: ${passed} passed, 0 failed"
