#!/bin/sh
# Screenshots of the pressure gauge (three values, at the CP tester's size
# and at its own) and of the CP graph with a curve, under Xvfb with the xcb
# platform. PNGs go to the folder given (default build/screenshots).
set -e
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
OUT="${1:-${KORVANE_BUILD:-$ROOT/build}/screenshots}"
exec sh "$ROOT/scripts/shot-tool.sh" shot_gauge_graph 1280x1024 "$OUT"
