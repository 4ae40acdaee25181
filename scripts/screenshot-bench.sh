#!/bin/sh
# Screenshots of the TEST BENCH tab (standing and running) and of the
# connection dialog, with readings from the simulated bench, under Xvfb at
# 1920x1080 with the xcb platform. PNGs go to the folder given (default
# build/screenshots).
set -e
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${KORVANE_BUILD:-$ROOT/build}"
OUT="${1:-$BUILD/screenshots}"
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build "$BUILD" --target shot_test_bench
RUNTIME="$(mktemp -d)"
XDG_RUNTIME_DIR="$RUNTIME" QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1920x1080x24" \
    sh -c 'if command -v openbox >/dev/null; then openbox >/dev/null 2>&1 & sleep 1; fi; exec "$0" "$1"' \
    "$BUILD/bin/shot_test_bench" "$OUT"
rm -rf "$RUNTIME"
