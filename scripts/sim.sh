# shellcheck shell=bash
# Starting and stopping the sensor simulator, for scripts that run the programs against it.
# Sourced, not run. The caller sets sim_program (the sensor-sim to run) and XDG_CONFIG_HOME (a
# port map of its own, so the simulator's links never meet the user's); sim_output, when set,
# takes what the simulator prints on its standard output (its errors always reach the caller's).
# sim holds the running simulator's process id, empty when none runs.

sim=""
: "${sim_program:?set sim_program before sourcing scripts/sim.sh}"

# Starts the simulator with the given arguments on COM<n> and waits for its link; fails the
# script when the link does not appear within 5 s.
start_sim() {
  local com=$1
  shift
  if [ -n "${sim_output:-}" ]; then
    "$sim_program" "$@" --com "$com" >"$sim_output" &
  else
    "$sim_program" "$@" --com "$com" &
  fi
  sim=$!
  for _ in $(seq 50); do
    [ -L "$XDG_CONFIG_HOME/orv/ports/COM$com" ] && return
    sleep 0.1
  done
  echo "the simulator did not register COM$com" >&2
  exit 1
}

# Stops the running simulator, if any, and waits for it to remove its link.
stop_sim() {
  if [ -n "$sim" ]; then
    kill "$sim" 2>/dev/null || true
    wait "$sim" 2>/dev/null || true
  fi
  sim=""
}
