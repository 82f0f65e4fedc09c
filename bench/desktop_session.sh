# What the desktop benchmarks share; sourced, not run, from the repository's root once $build
# and $sim are set. A scratch folder with a copy of each program (its port chosen in its settings,
# kept beside it as in the build tree), the processes started ended and the folder removed at the
# end, X servers on displays nobody uses, the simulator, cutecom on the same stream, and the
# figures read from /proc. Set on_core (a command such as taskset -c 13) to run what is started
# on given cores, x_first for the first display number tried.
# shellcheck shell=bash
on_core=(${on_core[@]+"${on_core[@]}"})
x_first=${x_first:-231}
work=$(mktemp -d)
export XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/run"
mkdir -p "$XDG_CONFIG_HOME/orv/ports" "$XDG_CONFIG_HOME/CuteCom" "$XDG_RUNTIME_DIR" "$work/app"
chmod 700 "$XDG_RUNTIME_DIR"
# A copy of each program with the port chosen, kept with its settings and filter as in the
# build tree (the orv-portable marker).
cp "$build/bin/kestrow" "$build/bin/zintra" "$build/bin/libOrvFilter.so" "$work/app/"
touch "$work/app/orv-portable"
printf '[Com]\nport=2\nbaud=4\n' >"$work/app/kestrow.ini"  # COM3, 115200
printf '[Main]\nCommPort=4\nCommBaud=115200\n' >"$work/app/zintra.ini"

pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Starts an X server on a display nobody uses; sets x_display and x_pid.
start_x() {
  local n
  for n in $(seq "$x_first" $((x_first + 68))); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] || break
  done
  "${on_core[@]}" Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp 2>/dev/null &
  x_pid=$!
  x_display=":$n"
  pids+=("$x_pid")
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && return; sleep 0.1; done
  echo "Xvfb :$n did not start" >&2
  exit 1
}
# Starts a simulator on COM<n> and waits for its link; sets sim_pid.
start_sim() {
  local com=$1
  shift
  "${on_core[@]}" "$sim" "$@" --com "$com" >/dev/null 2>&1 &
  sim_pid=$!
  pids+=("$sim_pid")
  for _ in $(seq 50); do [ -L "$XDG_CONFIG_HOME/orv/ports/COM$com" ] && return; sleep 0.1; done
  echo "the simulator did not register COM$com" >&2
  exit 1
}

# The first top-level window of a process on a display, waited for up to 20 s (a program starts
# slowly on a busy machine).
window_of() {
  local w
  for _ in $(seq 200); do
    w=$(DISPLAY=$1 xdotool search --onlyvisible --pid "$2" 2>/dev/null | tail -1) && [ -n "$w" ] && {
      echo "$w"
      return
    }
    sleep 0.1
  done
  echo "no window for process $2 on $1" >&2
  exit 1
}

click() { DISPLAY=$1 xdotool mousemove --window "$2" "$3" "$4" click 1; }

# User and system clock ticks of a process or thread (pid or pid/task/tid); its name, which
# may hold spaces, is cut off first.
ticks() { sed 's/.*) //' "/proc/$1/stat" 2>/dev/null | awk '{print $12 + $13}' || echo 0; }

# cutecom on the second X server ($xterm), hex output, reading the pseudo-terminal of COM<n>;
# sets cute_pid and cute_win. It cannot
# keep a pseudo-terminal's settings (an error box says so) but reads and prints all the same.
start_cutecom() {
  local dev
  dev=$(readlink "$XDG_CONFIG_HOME/orv/ports/COM$1")
  cat >"$XDG_CONFIG_HOME/CuteCom/CuteCom5.conf" <<EOF
[sessions]
1\\BaudRate=115200
1\\DataBits=8
1\\Device=$dev
1\\FlowControl=0
1\\OpenMode=3
1\\Parity=0
1\\StopBits=1
1\\autoReconnect=false
1\\name=Default
1\\showCtrlCharacters=false
1\\showTimestamp=false
size=1
EOF
  DISPLAY=$xterm "${on_core[@]}" cutecom >/dev/null 2>&1 &
  cute_pid=$!
  pids+=("$cute_pid")
  cute_win=$(window_of "$xterm" "$cute_pid")
  sleep 1
  click "$xterm" "$cute_win" 101 640  # Hex output
  click "$xterm" "$cute_win" 50 43    # Open
}

# Ends the processes given and waits for each.
stop() {
  for p in "$@"; do kill "$p" 2>/dev/null || true; wait "$p" 2>/dev/null || true; done
}

# The median of numbers, one a line.
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
