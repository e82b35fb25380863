#!/usr/bin/env bash
# Installs what is missing, builds the tool and starts it. With no amplifier (USB vendor
# 2018) plugged in, the tool talks to the built-in stand-in amplifier instead.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j2 --target tavo

args=("$@")
if ! grep -qsx 2018 /sys/bus/usb/devices/*/idVendor; then
  echo "No amplifier found: starting with the stand-in amplifier (--demo)."
  args=(--demo "${args[@]}")
fi
exec ./build/src/app/tavo "${args[@]}"
