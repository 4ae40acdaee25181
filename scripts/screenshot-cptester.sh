#!/bin/sh
# A screenshot of the CP TESTER tab at 1920 x 1080 under Xvfb with the xcb
# platform, polling the simulated stand. The PNG goes to the path given
# (default build/screenshots/cptester.png); a second argument "--run" shows
# a test-plan run instead (scripts/screenshot-testrun.sh), "--sweep" an LP1
# check sweep (scripts/screenshot-sweep.sh).
set -e
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${KORVANE_BUILD:-$ROOT/build}"
OUT="${1:-$BUILD/screenshots/cptester.png}"
mkdir -p "$(dirname "$OUT")"
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build "$BUILD" --target shot_cptester
RUNTIME="$(mktemp -d)"
HOME="$RUNTIME" XDG_RUNTIME_DIR="$RUNTIME" QT_QPA_PLATFORM=xcb \
    xvfb-run -a -s "-screen 0 1920x1080x24" "$BUILD/bin/shot_cptester" "$OUT" ${2:+"$2"}
rm -rf "$RUNTIME"
