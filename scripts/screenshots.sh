#!/usr/bin/env bash
# Makes the pictures of the user guide (docs/images/*.png) again: the program itself, against
# its stand-in amplifier, on a virtual X server, one run per picture.
# Usage: screenshots.sh [build dir]      (default build/; the tool is built when missing)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
tavo=$build/src/app/tavo
[ -x "$tavo" ] || cmake --build "$build" -j2 --target tavo
command -v xvfb-run >/dev/null || { echo "screenshots.sh needs xvfb-run (package xvfb)" >&2; exit 1; }
out=docs/images
mkdir -p "$out"

# A private home and runtime folder: the user's settings and instance socket stay untouched.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -m 700 "$scratch/run"
export HOME="$scratch" XDG_CONFIG_HOME="$scratch/config" XDG_RUNTIME_DIR="$scratch/run" XDG_STATE_HOME="$scratch/state"
unset QT_QPA_PLATFORM

# shot <name> <language 0|1> <tavo arguments...>
shot() {
  local name=$1 language=$2
  shift 2
  mkdir -p "$XDG_CONFIG_HOME/norvik"
  printf '[Start]\nLanguage=%s\n' "$language" > "$XDG_CONFIG_HOME/norvik/tavo.conf"
  rm -f "$out/$name.png"
  if ! timeout 120 xvfb-run -a -s "-screen 0 1400x900x24" "$tavo" "$@" --screenshot "$out/$name.png" \
       2> "$scratch/$name.err" || [ ! -s "$out/$name.png" ]; then
    cat "$scratch/$name.err" >&2
    echo "FAIL: $name" >&2
    return 1
  fi
  echo "$out/$name.png"
}

shot home 0 --demo 16x16 --page home
shot input 0 --demo 16x16 --page input
shot delay 0 --demo 16x16 --page delay
shot mic 0 --demo 16x16 --page mic
shot home-8x12 0 --demo 8x12 --page home
shot home-zh 1 --demo 16x16 --page home
