#!/bin/bash
# End to end: the real program against the stand-in amplifier (demo mode) on an X server (run
# under xvfb-run). A band of the EQ graph is dragged up with the mouse, Ctrl+Z is pressed and the
# graph must show the flat curve again, as before the drag; Ctrl+Y brings the bend back.
# Usage: e2e_undo.sh <tavo binary> <output folder>
set -u
tavo=$1
out=$2
mkdir -p "$out"
rm -f "$out"/undo-*.png

scratch=$(mktemp -d)
pid=
wm=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; [ -n "$wm" ] && kill "$wm" 2>/dev/null; cp "$scratch/tavo.log" "$out/tavo-undo.log" 2>/dev/null; rm -rf "$scratch"' EXIT
mkdir -m 700 "$scratch/run"
export HOME="$scratch" XDG_CONFIG_HOME="$scratch/config" XDG_RUNTIME_DIR="$scratch/run" XDG_STATE_HOME="$scratch/state"
unset QT_QPA_PLATFORM
# In the sanitizer build the leak check stays with the in-process tests: at the exit of the
# real program on an X server, LeakSanitizer's own tracer has crashed now and then ("Tracer
# caught signal 11", before any leak was looked at), which says nothing about the program.
[ -n "${ASAN_OPTIONS:-}" ] && export ASAN_OPTIONS="$ASAN_OPTIONS:detect_leaks=0"

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# until <tenths of a second> <command...>: polls the command until it succeeds.
until_ok() {
    local n=$1
    shift
    for ((i = 0; i < n; i++)); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}

# A window manager, as on a desktop: it makes the window active, so its keys reach it.
openbox --sm-disable > "$scratch/openbox.log" 2>&1 &
wm=$!
"$tavo" --demo 16x16 --log "$scratch/tavo.log" 2> "$out/stderr-undo.txt" &
pid=$!
# Loaded once the sub-mix block, read after the parameters, has come.
until_ok 600 grep -qs "reply to 0x17120064" "$scratch/tavo.log" || fail "the demo amplifier was not loaded"
win=
for w in $(xdotool search --onlyvisible --pid "$pid"); do
    [ "$(xdotool getwindowgeometry "$w" | sed -n 's/.*Geometry: //p')" = 1198x750 ] && win=$w
done
[ -n "$win" ] || fail "no main window of 1198x750"
eval "$(xdotool getwindowgeometry --shell "$win")"   # X, Y of the window
# The window's keys work while it is the active window, as a window manager makes it.
xdotool windowactivate --sync "$win" || fail "the window could not be made active"

# The EQ graph of the window (below the band labels' line, above the frequency scale) and the
# handle of band 10 on its 0 dB line, in window coordinates.
crop=1000x190+180+330
hx=458
hy=438
shot() { import -window "$win" "$1" 2>/dev/null; }
graph() { convert "$1" -crop "$crop" +repage "$2"; }
pixels_apart() { compare -metric AE "$1" "$2" null: 2>&1; }
# settled <name>: a picture of the window whose graph two pictures in a row agree on (the
# repaints of the last change are done); the graph alone goes to $scratch/<name>.png.
settled() {
    shot "$out/undo-$1.png" && graph "$out/undo-$1.png" "$scratch/$1-a.png" || return 1
    sleep 0.1
    shot "$out/undo-$1.png" && graph "$out/undo-$1.png" "$scratch/$1.png" || return 1
    [ "$(pixels_apart "$scratch/$1-a.png" "$scratch/$1.png")" = 0 ]
}

until_ok 50 settled before || fail "no steady picture of the window"
# CH1's colour around the handle's centre: the layout still puts it there.
handle=$(convert "$out/undo-before.png" -crop 5x5+$((hx - 2))+$((hy - 2)) +repage -fuzz 25% -fill black \
    +opaque "rgb(66,117,191)" -fill white -opaque "rgb(66,117,191)" -format "%[fx:round(mean*w*h)]" info:)
[ "${handle:-0}" -ge 20 ] || fail "band 10's handle is not at $hx,$hy ($handle of 25 pixels in CH1's colour)"

# The drag: press on the handle, move up in steps, release.
xdotool mousemove $((X + hx)) $((Y + hy)) mousedown 1
for dy in 10 20 30 40 50 60; do
    xdotool mousemove $((X + hx)) $((Y + hy - dy))
done
xdotool mouseup 1
bent() { settled bent && [ "$(pixels_apart "$scratch/before.png" "$scratch/bent.png")" != 0 ]; }
until_ok 50 bent || fail "the drag did not bend the curve"

xdotool key ctrl+z
undone() { settled undone && [ "$(pixels_apart "$scratch/before.png" "$scratch/undone.png")" = 0 ]; }
until_ok 50 undone || fail "Ctrl+Z did not bring the flat curve back ($(pixels_apart "$scratch/before.png" "$scratch/undone.png") pixels differ)"

xdotool key ctrl+y
redone() { settled redone && [ "$(pixels_apart "$scratch/bent.png" "$scratch/redone.png")" = 0 ]; }
until_ok 50 redone || fail "Ctrl+Y did not bring the bend back ($(pixels_apart "$scratch/bent.png" "$scratch/redone.png") pixels differ)"
echo "OK: drag, Ctrl+Z and Ctrl+Y on the EQ graph ($out/undo-*.png)"
