#!/bin/sh
# Installs what is missing, builds Korvane and korvflash, and starts Korvane
# from its build folder (its application folder, where config.ini, the plan
# folders and libhidapi.so live).
set -e
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
. "$ROOT/scripts/deps.sh"
korvane_install_deps

BUILD="${KORVANE_BUILD:-$ROOT/build}"
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVANE_TESTS=OFF -DKORVANE_BENCH=OFF
cmake --build "$BUILD" --parallel "$(nproc)"
exec "$BUILD/bin/Korvane" "$@"
