#!/bin/sh
# Screenshots of the pressure gauge (three values, at the CP tester's size
# and at its own) and of the CP graph with a curve, under Xvfb with the xcb
# platform. PNGs go to the folder given (default build/screenshots).
set -e
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${KORVANE_BUILD:-$ROOT/build}"
OUT="${1:-$BUILD/screenshots}"
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build "$BUILD" --target shot_gauge_graph
RUNTIME="$(mktemp -d)"
XDG_RUNTIME_DIR="$RUNTIME" QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24" "$BUILD/bin/shot_gauge_graph" "$OUT"
rm -rf "$RUNTIME"
