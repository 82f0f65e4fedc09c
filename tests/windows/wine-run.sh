#!/usr/bin/env bash
# Runs a Windows test program under Wine, in a Wine prefix of the build's own (never the user's):
#   wine-run.sh <prefix folder> <program.exe> [arguments...]
# The first run makes the prefix; runs that start meanwhile wait for it. The settings here are for
# tests only: no debug chatter, no prompts to install Mono or Gecko, no windows of Wine's own.
set -euo pipefail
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
exec wine "$@"
