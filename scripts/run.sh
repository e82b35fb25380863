#!/usr/bin/env bash
# Installs what building and running need (no test or CI tools), builds the tool without
# tests and benchmarks, and starts it. With no amplifier (USB vendor 2018) plugged in, the
# tool talks to the built-in stand-in amplifier instead. Arguments are passed to the tool.
set -euo pipefail
cd "$(dirname "$0")/.."

# A window needs a display. Without one (an SSH shell) say so in one line, before the build,
# rather than leave it to the platform plugin's error at start.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  hint="run it in the desktop session, or headless: xvfb-run -a bash scripts/run.sh (xvfb-run is in the package xvfb)"
  if grep -rqs --include=CMakeLists.txt 'tavoctl' src tools; then
    hint="$hint; or use tavoctl, the command-line program, from this shell"
  fi
  echo "tavo needs a display and this shell has none (no DISPLAY or WAYLAND_DISPLAY): $hint" >&2
  exit 1
fi

bash scripts/deps.sh run
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DTAVO_BUILD_TESTS=OFF -DTAVO_BUILD_BENCH=OFF >/dev/null
cmake --build build -j2 --target tavo

args=("$@")
if ! grep -qsx 2018 /sys/bus/usb/devices/*/idVendor; then
  echo "No amplifier found: starting with the stand-in amplifier (--demo)."
  args=(--demo "${args[@]}")
fi
exec ./build/src/app/tavo "${args[@]}"
