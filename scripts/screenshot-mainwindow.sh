#!/bin/sh
# Screenshots of the whole main window at 1920 x 1080 under Xvfb with the xcb
# platform, after start-up with all three boards of the simulated stand
# polled: one PNG per tab (CP TESTER, FLOW METER, TEST BENCH).
# PNGs go to the folder given (default build/screenshots).
set -e
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
OUT="${1:-${KORVANE_BUILD:-$ROOT/build}/screenshots}"
exec sh "$ROOT/scripts/shot-tool.sh" shot_mainwindow 1920x1080 "$OUT" "${SHOT_SECONDS:-10}"
