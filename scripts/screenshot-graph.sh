#!/bin/sh
# Screenshots of the pressure gauge (three values, at the CP tester's size
# and at its own) and of the CP graph with a curve, under Xvfb with the xcb
# platform. PNGs go to the folder given (default build-shots/screenshots).
set -e
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
. "$ROOT/scripts/builds.sh"
OUT="${1:-$(korvane_shot_build_dir)/screenshots}"
exec sh "$ROOT/scripts/shot-tool.sh" shot_gauge_graph 1280x1024 "$OUT"
