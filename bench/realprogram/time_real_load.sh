#!/usr/bin/env bash
# Times the real program's parameter load against a stand-in amplifier behind the hidapi
# library (libfakehidapi.so, preloaded), with the loading notice on a real X screen (Xvfb).
#
#   bench/realprogram/time_real_load.sh [build dir] [runs] [reply latency in us]
#
# Each run starts build/src/app/tavo (no demo mode: its hidapi backend is used), waits for
# one whole 16x16 image load and stops the program. Prints the round-trip figures over
# all runs (see time_real_load.py).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build}
runs=${2:-5}
latency=${3:-0}
tavo=$build/src/app/tavo
lib=$build/bench/realprogram/libfakehidapi.so
[[ -x $tavo && -f $lib ]] || { echo "build tavo and fakehidapi in $build first" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/run" "$work/home"
stats=$work/stats.txt
: > "$stats"

set -m  # each run in its own process group, stopped as a whole below
for ((i = 1; i <= runs; i++)); do
    before=$(wc -l < "$stats")
    HOME=$work/home XDG_RUNTIME_DIR=$work/run XDG_CONFIG_HOME=$work/home/.config \
        XDG_CACHE_HOME=$work/home/.cache FAKEHID_LATENCY_US=$latency FAKEHID_STATS=$stats \
        LD_PRELOAD=$lib xvfb-run -a -s "-screen 0 1600x1000x24" "$tavo" >"$work/log.txt" 2>&1 &
    pid=$!
    for ((t = 0; t < 300; t++)); do
        [[ $(wc -l < "$stats") -gt $before ]] && break
        sleep 0.1
    done
    # Let the program settle after the load, then stop the run started above (its own
    # process group: xvfb-run, Xvfb and tavo).
    sleep 0.5
    kill -TERM -- "-$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    [[ $(wc -l < "$stats") -gt $before ]] || { echo "run $i: no load seen" >&2; tail -5 "$work/log.txt" >&2; exit 1; }
done
python3 "$here/time_real_load.py" "$stats"
