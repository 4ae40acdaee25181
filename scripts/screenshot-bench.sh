#!/bin/sh
# Screenshots of the TEST BENCH tab (standing and running) and of the
# connection dialog, with readings from the simulated bench, under Xvfb at
# 1920x1080 with the xcb platform. PNGs go to the folder given (default
# build/screenshots).
set -e
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
OUT="${1:-${KORVANE_BUILD:-$ROOT/build}/screenshots}"
exec sh "$ROOT/scripts/shot-tool.sh" --wm shot_test_bench 1920x1080 "$OUT"
