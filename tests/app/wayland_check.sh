#!/usr/bin/env bash
# The program on a Wayland desktop: Weston's headless backend and Qt's
# Wayland platform plugin. With an X server beside it (Xvfb standing in for
# XWayland) the real program must choose X; without one it must choose
# Wayland by itself, start and keep running. Then the scale-factor cases
# (window sizes, presses on every kind of hotspot, fills at the canvas edges,
# the browser opening, the skin drawn for the screen) run there at 1x and 2x.
# The clipboard case is left out: a headless Weston has no seat to own it.
# Exits 77 (skipped) when Weston or Qt's Wayland plugin is not installed.
#   wayland_check.sh <barwiki> <tst_scaling> <Qt plugin folder>
set -euo pipefail
program="$1"; cases="$2"; plugins="$3"

command -v weston >/dev/null || { echo "Weston is not installed (Debian package weston)"; exit 77; }
compgen -G "$plugins/platforms/libqwayland-*.so" >/dev/null \
    || { echo "Qt's Wayland plugin is not installed (Debian package qt6-wayland)"; exit 77; }

# Everything the compositor and the programs write stays in one folder.
work=$(mktemp -d)
chmod 700 "$work"
weston_pid=""
program_pid=""
xvfb_pid=""
cleanup() {
    [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    [ -n "$weston_pid" ] && kill "$weston_pid" 2>/dev/null && wait "$weston_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

export XDG_RUNTIME_DIR="$work" HOME="$work" XDG_CONFIG_HOME="$work/config" LANG=C.UTF-8
unset DISPLAY QT_QPA_PLATFORM QT_SCALE_FACTOR
weston --backend=headless-backend.so --socket=barwiki --idle-time=0 \
       --width=2560 --height=1600 >"$work/weston.log" 2>&1 &
weston_pid=$!
for _ in $(seq 100); do
    [ -S "$work/barwiki" ] && break
    kill -0 "$weston_pid" 2>/dev/null || { cat "$work/weston.log"; echo "Weston did not start"; exit 1; }
    sleep 0.1
done
[ -S "$work/barwiki" ] || { cat "$work/weston.log"; echo "Weston opened no socket"; exit 1; }
export WAYLAND_DISPLAY=barwiki

# Starts the real program with no platform chosen, checks after a while that
# it still runs on the expected platform, and ends it.
run_program() {
    local expected="$1"
    QT_LOGGING_RULES="qt.qpa.plugin=true" "$program" >"$work/program.log" 2>&1 &
    program_pid=$!
    sleep 3
    if ! kill -0 "$program_pid" 2>/dev/null; then
        cat "$work/program.log"; echo "the program ended"; exit 1
    fi
    grep -q "Successfully loaded Qt platform plugin \"$expected\"" "$work/program.log" \
        || { cat "$work/program.log"; echo "the program did not choose $expected"; exit 1; }
    kill "$program_pid"; wait "$program_pid" 2>/dev/null || true
    program_pid=""
    echo "the program started on $expected and kept running"
}

# With an X server as well: X.
if command -v Xvfb >/dev/null; then
    exec {fd}<> <(:)
    Xvfb -displayfd "$fd" -screen 0 1280x800x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    read -r -t 10 -u "$fd" number || { cat "$work/xvfb.log"; echo "Xvfb did not start"; exit 1; }
    DISPLAY=":$number" run_program xcb
    kill "$xvfb_pid"; wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=""
fi
# Wayland alone.
run_program wayland

for factor in 1 2; do
    echo "scale factor $factor:"
    QT_QPA_PLATFORM=wayland QT_SCALE_FACTOR="$factor" "$cases" \
        windowsInPixels fullScreen hotspotPress hints canvasDrawnAsBlocks fillNearEachEdge \
        skinFromRenditions thumbnailsAsBlocks errorBox
done
