#!/bin/sh
# Screenshots of the FLOW METER tab polling the simulated flow meter for
# half a minute, and of its calibration dialog, on a 1920 x 1080 screen
# under Xvfb with the xcb platform.
# PNGs go to the folder given (default build/screenshots).
set -e
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${KORVANE_BUILD:-$ROOT/build}"
OUT="${1:-$BUILD/screenshots}"
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build "$BUILD" --target shot_flowmeter
RUNTIME="$(mktemp -d)"
HOME="$RUNTIME" XDG_RUNTIME_DIR="$RUNTIME" QT_QPA_PLATFORM=xcb \
    xvfb-run -a -s "-screen 0 1920x1080x24" "$BUILD/bin/shot_flowmeter" "$OUT" "${SHOT_SECONDS:-30}"
rm -rf "$RUNTIME"
