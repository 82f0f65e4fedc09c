#!/usr/bin/env bash
# Runs a Windows test program under Wine, in a Wine prefix of the build's own (never the user's):
#   wine-run.sh [--live] <prefix folder> <program.exe> [arguments...]
# Without --live the program's output is shown when it has ended; with it, the program becomes
# this process (its output arrives as written, and a signal sent to this process reaches it).
# The first run makes the prefix; runs that start meanwhile wait for it. The settings here are for
# tests only: no debug chatter, no prompts to install Mono or Gecko, no windows of Wine's own.
set -euo pipefail
live=0
if [ "${1:-}" = --live ]; then
  live=1
  shift
fi
prefix=$1
shift
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset DISPLAY WAYLAND_DISPLAY
if [ ! -f "$prefix/system.reg" ]; then
  mkdir -p "$(dirname "$prefix")"
  (
    flock 9
    if [ ! -f "$prefix/system.reg" ]; then
      wineboot -i >/dev/null 2>&1 || true
      wineserver -w || true
    fi
  ) 9>"$prefix.lock"
fi
# A server that outlives each program spares every test the server's start (~0.5 s each). It
# must not hold this script's output open, or whoever reads it would wait for the server too.
if wineserver -p30 </dev/null >/dev/null 2>&1; then
  # A new server: its session's helper programs start now, away from this script's output too.
  wine cmd /c exit </dev/null >/dev/null 2>&1 || true
fi
[ "$live" = 0 ] || exec wine "$@"
# Wine's session helpers can start during any run (a server that has just ended, two runs at once)
# and inherit its output, which a reader such as test discovery would then wait on for as long as
# the server lives. So the program writes to files, shown once its own process has ended.
out=$(mktemp)
err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
status=0
wine "$@" >"$out" 2>"$err" || status=$?
# A test program always prints before it ends; a failure with no word at all is Wine's own (seen
# when many programs start at once), and so is its launcher's "ShellExecuteEx failed: Internal
# error" (seen once, starting cmd on a loaded machine): the program never ran. It is started once
# more, and that is said.
if [ "$status" != 0 ] && { { [ ! -s "$out" ] && [ ! -s "$err" ]; } ||
  grep -qs '^ShellExecuteEx failed: Internal error' "$out" "$err"; }; then
  echo "wine-run.sh: wine ended with status $status before the program ran; started again" >&2
  status=0
  wine "$@" >"$out" 2>"$err" || status=$?
fi
cat "$out"
cat "$err" >&2
exit "$status"
