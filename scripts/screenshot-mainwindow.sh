#!/bin/sh
# Screenshots of the whole main window at 1920 x 1080 under Xvfb with the xcb
# platform, after start-up with all three boards of the simulated stand
# polled: one PNG per tab (CP TESTER, FLOW METER, TEST BENCH).
# PNGs go to the folder given (default build-shots/screenshots).
set -e
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
. "$ROOT/scripts/builds.sh"
OUT="${1:-$(korvane_shot_build_dir)/screenshots}"
exec sh "$ROOT/scripts/shot-tool.sh" shot_mainwindow 1920x1080 "$OUT" "${SHOT_SECONDS:-10}"
