#!/bin/sh
# A screenshot of the CP TESTER tab during an LP1 check sweep on the
# simulated stand, about 48 s after the Check button was pressed.
# The PNG goes to the path given (default build-shots/screenshots/sweep.png).
set -e
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
. "$ROOT/scripts/builds.sh"
SHOTS="$(korvane_shot_build_dir)"
exec sh "$ROOT/scripts/screenshot-cptester.sh" "${1:-$SHOTS/screenshots/sweep.png}" --sweep
