#!/bin/sh
# Installs what is missing, builds Korvane and korvflash, and starts Korvane
# from its build folder (its application folder, where config.ini, the plan
# folders and libhidapi.so live).
#
# With --simulated, Korvane runs against the simulated stand instead of real
# boards, in a folder and a home of its own under build/simulated/ (see
# scripts/simulated.sh, which takes SIM_USB_BOARDS and SIM_SERIAL_BOARDS).
set -e
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
. "$ROOT/scripts/session.sh"
# Before a build of some minutes that would end in a window nobody can see.
korvane_need_session
. "$ROOT/scripts/deps.sh"
korvane_install_deps

. "$ROOT/scripts/builds.sh"

SIMULATED=OFF
if [ "$1" = "--simulated" ]; then
    SIMULATED=ON
    shift
fi

BUILD="$(korvane_run_build_dir)"
korvane_configure_run "$BUILD" "$SIMULATED"
korvane_build_run "$BUILD"

if [ "$SIMULATED" = OFF ]; then
    mkdir -p "$BUILD/bin/testplan_result"
    exec "$BUILD/bin/Korvane" "$@"
fi

export KORVANE_BUILD="$BUILD"
exec "$ROOT/scripts/simulated.sh" "$@"
