#!/bin/bash
# End to end: the real program against the stand-in amplifier (demo mode) on an X server
# (run under xvfb-run). It must reach the main window after the parameter load and write a
# picture of it; the picture must be the window's size and show more than a flat surface.
# Usage: e2e_demo.sh <tavo binary> <output folder> [16x16|8x12 [product ID]]
# (the product ID picks the 8x12 amplifier: 0x0101 or 0x0102)
set -u
tavo=$1
out=$2
family=${3:-16x16}
pid=${4:-}
name=$family${pid:+-$pid}
demo=(--demo "$family")
[ -n "$pid" ] && demo+=(--demo-pid "$pid")
mkdir -p "$out"
shot="$out/mainwindow-$name.png"
rm -f "$shot"

# A private home and runtime folder: the user's settings and instance socket stay untouched.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -m 700 "$scratch/run"
export HOME="$scratch" XDG_CONFIG_HOME="$scratch/config" XDG_RUNTIME_DIR="$scratch/run" XDG_STATE_HOME="$scratch/state"
unset QT_QPA_PLATFORM
# In the sanitizer build the leak check stays with the in-process tests: at the exit of the
# real program on an X server, LeakSanitizer's own tracer has crashed now and then ("Tracer
# caught signal 11", before any leak was looked at), which says nothing about the program.
[ -n "${ASAN_OPTIONS:-}" ] && export ASAN_OPTIONS="$ASAN_OPTIONS:detect_leaks=0"

timeout 120 "$tavo" "${demo[@]}" --screenshot "$shot" 2> "$out/stderr-$name.txt"
rc=$?
cat "$out/stderr-$name.txt" >&2
if [ $rc -ne 0 ]; then
    echo "FAIL: tavo exited with $rc" >&2
    exit 1
fi
if ! grep -q "tavo: main window shown, screenshot .*: written" "$out/stderr-$name.txt"; then
    echo "FAIL: the main window was not reached" >&2
    exit 1
fi
# The 8x12 amplifier: its model and version, its 12 outputs and 8 inputs, controls usable.
if [ "$family" = 8x12 ] &&
   ! grep -q "tavo: loaded DSP Version: ESKO-1 DSP V1.2.0, 12 outputs, 8 inputs, controls enabled" \
        "$out/stderr-$name.txt"; then
    echo "FAIL: the 8x12 amplifier was not loaded as expected" >&2
    exit 1
fi
# What the user sees once the parameters are loaded: connected, editable, no notice left
# open (no "Equipment mismatch", no failed load).
state=$(grep -o 'tavo: state: .*' "$out/stderr-$name.txt" | tail -n 1)
for want in "indicator=DEVICE CONNECTED;" "surface=enabled;" "notice=none"; do
    if [[ "$state" != *"$want"* ]]; then
        echo "FAIL: state '$state' lacks '$want'" >&2
        exit 1
    fi
done
size=$(identify -format '%wx%h' "$shot") || { echo "FAIL: no picture" >&2; exit 1; }
if [ "$size" != "1198x750" ]; then
    echo "FAIL: picture is $size, not the window's 1198x750" >&2
    exit 1
fi
colours=$(identify -format '%k' "$shot")
if [ "$colours" -lt 64 ]; then
    echo "FAIL: picture has only $colours colours" >&2
    exit 1
fi
# The EQ graph (lower part, right of the display switches) draws the selected output's curve
# and handles in CH1's colour.
eqpixels=$(convert "$shot" -crop 1060x240+130+330 +repage -fuzz 6% -fill black +opaque "rgb(66,117,191)" \
    -fill white -opaque "rgb(66,117,191)" -format "%[fx:round(mean*w*h)]" info:) || { echo "FAIL: no EQ check" >&2; exit 1; }
if [ "$eqpixels" -lt 500 ]; then
    echo "FAIL: the EQ graph shows no curve ($eqpixels pixels of CH1's colour)" >&2
    exit 1
fi
echo "OK: $shot ($size, $colours colours, EQ curve $eqpixels pixels)"
