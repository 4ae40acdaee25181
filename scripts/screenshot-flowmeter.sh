#!/bin/sh
# Screenshots of the FLOW METER tab polling the simulated flow meter for
# half a minute, and of its calibration dialog, on a 1920 x 1080 screen
# under Xvfb with the xcb platform.
# PNGs go to the folder given (default build-shots/screenshots).
set -e
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
. "$ROOT/scripts/builds.sh"
OUT="${1:-$(korvane_shot_build_dir)/screenshots}"
exec sh "$ROOT/scripts/shot-tool.sh" shot_flowmeter 1920x1080 "$OUT" "${SHOT_SECONDS:-30}"
