#!/bin/sh
# Screenshots of the TEST BENCH tab (standing and running) and of the
# connection dialog, with readings from the simulated bench, under Xvfb at
# 1920x1080 with the xcb platform. PNGs go to the folder given (default
# build-shots/screenshots).
set -e
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
. "$ROOT/scripts/builds.sh"
OUT="${1:-$(korvane_shot_build_dir)/screenshots}"
exec sh "$ROOT/scripts/shot-tool.sh" --wm shot_test_bench 1920x1080 "$OUT"
