#!/usr/bin/env bash
# Starts a private PulseAudio server with a 48 kHz null output, measures that output through
# its monitor with the driver given, and stops the server. Qt lists no monitor among the
# inputs, so the monitor is offered as a source of its own (a remap of it, nothing added). Exit 77 (skipped) only when the
# server cannot start here; otherwise the driver's verdict.
#   loopback.sh DRIVER
set -uo pipefail
driver=$1

skip() {
  echo "SKIPPED: $*: the measurement through a sound server was not run"
  exit 77
}

command -v pulseaudio >/dev/null || skip "pulseaudio is not installed (scripts/deps.sh test)"
command -v pactl >/dev/null || skip "pactl is not installed (scripts/deps.sh test)"

dir=$(mktemp -d)
server_pid=""
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT

# Everything the server keeps lives in the temporary folder: it never meets the user's own
# server or settings.
export HOME=$dir XDG_RUNTIME_DIR=$dir XDG_CONFIG_HOME=$dir/config PULSE_RUNTIME_PATH=$dir/pulse \
  PULSE_STATE_PATH=$dir/state PULSE_SERVER=unix:$dir/native
mkdir -p "$dir/config" "$dir/pulse" "$dir/state"
chmod 700 "$dir" "$dir/pulse"

pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no --system=no --log-target=stderr \
  --disallow-module-loading=no \
  -L "module-native-protocol-unix socket=$dir/native auth-anonymous=1" \
  -L "module-null-sink sink_name=tavo_loop rate=48000 channels=1 sink_properties=device.description=Loopback" \
  -L "module-remap-source master=tavo_loop.monitor source_name=tavo_loop_in rate=48000 channels=1 source_properties=device.description=Loopback-monitor" \
  2>"$dir/server.log" &
server_pid=$!

for _ in $(seq 1 100); do
  pactl info >/dev/null 2>&1 && break
  kill -0 "$server_pid" 2>/dev/null || break
  sleep 0.1
done
if ! pactl info >/dev/null 2>&1; then
  sed 's/^/  server: /' "$dir/server.log" | tail -n 20
  skip "the PulseAudio server did not start"
fi
# Unity gain on both ends of the wire.
pactl set-sink-volume tavo_loop 100%
pactl set-source-volume tavo_loop.monitor 100%
pactl set-source-volume tavo_loop_in 100%

"$driver" tavo_loop tavo_loop_in 2
rc=$?
[ $rc -ne 0 ] && sed 's/^/  server: /' "$dir/server.log" | tail -n 20
exit $rc
