#!/usr/bin/env bash
# Runs the on-screen tests (ctest label "onscreen") on a display of their own:
# Xvfb with openbox, so that menus and windows open for real. Without Xvfb
# the tests run anyway and say that they were skipped.
set -euo pipefail
cd "$(dirname "$0")/.."

run() { ctest --test-dir build --output-on-failure --label-regex onscreen ${ONSCREEN_TESTS:+--tests-regex "$ONSCREEN_TESTS"}; }

if ! command -v Xvfb > /dev/null || ! command -v openbox > /dev/null; then
    echo "onscreen: Xvfb or openbox missing (scripts/setup.sh test); the on-screen tests skip"
    unset DISPLAY
    run
    exit
fi

display=99
while [[ -e /tmp/.X$display-lock || -e /tmp/.X11-unix/X$display ]]; do display=$((display + 1)); done
export DISPLAY=":$display"

Xvfb "$DISPLAY" -screen 0 1600x1000x24 -nolisten tcp > /dev/null 2>&1 &
xvfb=$!
wm=""
cleanup() {
    [[ -n "$wm" ]] && kill "$wm" 2> /dev/null || true
    kill "$xvfb" 2> /dev/null || true
    wait 2> /dev/null || true
}
trap cleanup EXIT

# Both come up in a moment; the bounds only catch a server that never does.
for _ in $(seq 300); do xdotool getdisplaygeometry > /dev/null 2>&1 && break; sleep 0.1; done
openbox > /dev/null 2>&1 &
wm=$!
for _ in $(seq 300); do xprop -root _NET_SUPPORTING_WM_CHECK 2> /dev/null | grep -q "window id" && break; sleep 0.1; done

run
