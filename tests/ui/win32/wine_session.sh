# What the Wine tests of the Windows programs share; sourced, not run. A scratch folder holds a
# Wine prefix and a config of the test's own (the simulator registers its ports there), a
# virtual display of its own, and the processes the test started: all go when the test ends.
#
#   . tests/ui/win32/wine_session.sh
#   wine_session 1024x768          the display's size; the prefix is made on it
#   start_sim COM ARGS...          sensor-sim ARGS on COM, its pseudo-terminal mapped to Wine's COM
#   ok TEXT / fail TEXT            a check passed (counted in $checks) / the test fails
#   screenshot FILE.png            the virtual display, saved
# Before wine_session a test may set: at_exit (commands run at the end, once the processes are
# ended and before the scratch folder goes), fail_hook (a
# command run before a failure exits), sim_log (the simulator's log, default $scratch/sim.log).
# shellcheck shell=bash
scratch=$(mktemp -d)
export WINEPREFIX=$scratch/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export XDG_CONFIG_HOME=$scratch/config
pids=()
at_exit=()
checks=0
sim=
wine_session_end() {
  local c
  for c in "${pids[@]}"; do kill "$c" 2>/dev/null || true; done
  wineserver -k 2>/dev/null || true
  for c in "${at_exit[@]}"; do eval "$c" || true; done
  rm -rf "$scratch"
}
trap wine_session_end EXIT
ok() {
  checks=$((checks + 1))
  echo "ok: $*"
}
fail() {
  echo "FAILED: $*" >&2
  [ -z "${fail_hook:-}" ] || eval "$fail_hook"
  exit 1
}

# A virtual display of our own (Wine draws the window frames itself with explorer /desktop) and
# the prefix made on it.
wine_session() {
  Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp 3>"$scratch/display" >/dev/null 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do [ -s "$scratch/display" ] && break; sleep 0.1; done
  export DISPLAY=:$(cat "$scratch/display")
  LANG=${LANG:-C.UTF-8} wineboot -i >/dev/null 2>&1
}

# Starts the simulator on COM n ($sim is its process) and maps Wine's COMn to its pseudo-terminal.
start_sim() {
  local com=$1
  shift
  "$host/tools/sensor_sim/sensor-sim" "$@" --com "$com" >>"${sim_log:-$scratch/sim.log}" 2>&1 &
  sim=$!
  pids+=($sim)
  for _ in $(seq 200); do
    [ -L "$XDG_CONFIG_HOME/orv/ports/COM$com" ] && break
    sleep 0.05
  done
  local pty
  pty=$(readlink "$XDG_CONFIG_HOME/orv/ports/COM$com") || fail "the simulator did not register COM$com"
  ln -sfn "$pty" "$WINEPREFIX/dosdevices/com$com"
}

# Saves the virtual display as a PNG.
screenshot() { xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng >"$1"; }

# Wine has no "宋体"; the dialogs ask for it by name, so the name points at a Song-style font.
song_font() {
  local name
  for name in 宋体 SimSun; do
    wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "$name" /d "AR PL UMing CN" /f >/dev/null
  done
}
