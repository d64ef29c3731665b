#!/usr/bin/env bash
# Starts the built program on a virtual X display, waits for its window and
# writes a screenshot of the whole screen.
#   scripts/screenshot.sh <out.png> [build folder] [-- xdotool commands...]
# SCREEN sets the virtual screen (default 1280x800); for a dense screen give
# the program QT_SCALE_FACTOR and a screen large enough, for example
#   SCREEN=2560x1600 QT_SCALE_FACTOR=2 scripts/screenshot.sh shot.png
set -euo pipefail
out="$1"; shift
build="${1:-build/default}"; [ $# -gt 0 ] && shift
[ "${1:-}" = "--" ] && shift
display=":97"
Xvfb "$display" -screen 0 "${SCREEN:-1280x800}x24" -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $prog $xvfb 2>/dev/null || true' EXIT
sleep 1
DISPLAY="$display" "$build/barwiki" &
prog=$!
for _ in $(seq 50); do
    DISPLAY="$display" xdotool search --name "Barwiki" >/dev/null 2>&1 && break
    sleep 0.2
done
sleep 1
[ $# -gt 0 ] && DISPLAY="$display" xdotool "$@" && sleep 1
DISPLAY="$display" import -window root "$out"
