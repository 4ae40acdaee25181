#!/bin/sh
# A screenshot of the CP TESTER tab at 1920 x 1080 under Xvfb with the xcb
# platform, polling the simulated stand. The PNG goes to the path given
# (default build-shots/screenshots/cptester.png); a second argument "--run"
# shows a test-plan run instead (scripts/screenshot-testrun.sh), "--sweep"
# an LP1 check sweep (scripts/screenshot-sweep.sh).
set -e
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
. "$ROOT/scripts/builds.sh"
OUT="${1:-$(korvane_shot_build_dir)/screenshots/cptester.png}"
mkdir -p "$(dirname "$OUT")"
exec sh "$ROOT/scripts/shot-tool.sh" shot_cptester 1920x1080 "$OUT" ${2:+"$2"}
