#!/bin/sh
# A screenshot of the CP TESTER tab during a test-plan run on the simulated
# stand: the first step measuring, about 45 seconds after the start. The PNG
# goes to the path given (default build-shots/screenshots/testrun.png).
set -e
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
. "$ROOT/scripts/builds.sh"
SHOTS="$(korvane_shot_build_dir)"
exec sh "$ROOT/scripts/screenshot-cptester.sh" "${1:-$SHOTS/screenshots/testrun.png}" --run
