#!/bin/sh
# Screenshots of the whole main window at 1920 x 1080 under Xvfb with the xcb
# platform, after start-up with all three boards of the simulated stand
# polled: one PNG per tab (CP TESTER, FLOW METER, TEST BENCH).
# PNGs go to the folder given (default build/screenshots).
set -e
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${KORVANE_BUILD:-$ROOT/build}"
OUT="${1:-$BUILD/screenshots}"
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build "$BUILD" --target shot_mainwindow
RUNTIME="$(mktemp -d)"
HOME="$RUNTIME" XDG_RUNTIME_DIR="$RUNTIME" QT_QPA_PLATFORM=xcb \
    xvfb-run -a -s "-screen 0 1920x1080x24" "$BUILD/bin/shot_mainwindow" "$OUT" "${SHOT_SECONDS:-10}"
rm -rf "$RUNTIME"
