#!/usr/bin/env bash
# Start to first visible window: the time from starting tavo until
# `xdotool search --onlyvisible --class tavo` first finds one of its windows, under a
# private Xvfb server, over several runs; prints every run and the median in ms.
#
#   bench/startup_window.sh [-n runs] [-b path/to/tavo] [-- tavo arguments, e.g. --demo]
#
# Every run gets its own home, settings and runtime folder, so the single-instance channel
# and the settings of the user (or of another run) are never touched. Needs xvfb and xdotool.
# The resolution is one xdotool call (a few ms on an idle machine); on a busy one, run the
# whole script at a higher priority (e.g. `nice -n -10`, as root) to see what a user would.
set -euo pipefail

runs=5
bin="$(cd "$(dirname "$0")/.." && pwd)/build/src/app/tavo"
while [ $# -gt 0 ]; do
  case "$1" in
    -n) runs="$2"; shift 2 ;;
    -b) bin="$2"; shift 2 ;;
    --) shift; break ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done
[ -x "$bin" ] || { echo "no executable at $bin" >&2; exit 2; }
command -v xdotool >/dev/null || { echo "xdotool is missing (apt-get install xdotool)" >&2; exit 2; }

work="$(mktemp -d)"
xvfb_pid=""
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A free display number for our own server.
disp=""
for n in $(seq 150 250); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then disp=":$n"; break; fi
done
[ -n "$disp" ] || { echo "no free X display" >&2; exit 1; }
Xvfb "$disp" -screen 0 1600x1000x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X${disp#:}" ] && break; sleep 0.05; done
sleep 0.2
export DISPLAY="$disp"

times=()
for i in $(seq "$runs"); do
  home="$work/run$i"
  mkdir -p "$home/config" "$home/runtime"
  chmod 700 "$home/runtime"
  start=$(date +%s%N)
  HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home/runtime" \
    QT_QPA_PLATFORM=xcb "$bin" "$@" >"$home/log" 2>&1 &
  pid=$!
  found=""
  while kill -0 "$pid" 2>/dev/null; do
    if xdotool search --onlyvisible --class tavo >/dev/null 2>&1; then
      found=$(date +%s%N)
      break
    fi
    now=$(date +%s%N)
    [ $(( (now - start) / 1000000 )) -gt 20000 ] && break
  done
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  if [ -z "$found" ]; then
    echo "run $i: no window (log: $(tail -3 "$home/log"))" >&2
    exit 1
  fi
  ms=$(( (found - start) / 1000000 ))
  times+=("$ms")
  echo "run $i: $ms ms"
  sleep 0.3
done

median=$(printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}')
echo "median of $runs runs: $median ms (load average: $(cut -d' ' -f1-3 /proc/loadavg))"
