#!/bin/sh
# Writes the seed corpora of the fuzz targets anew: fuzz/corpus/<target>/seed-*
# from the simulated stand's boards and the plan tests' fixtures (see
# fuzz/seeds/makeseeds.cpp). The inputs the fuzzer added stay as they are.
# Uses the test build (build-test/, or KORVANE_TEST_BUILD).
set -e
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
. "$ROOT/scripts/deps.sh"
korvane_install_deps

BUILD="${KORVANE_TEST_BUILD:-$ROOT/build-test}"
if [ ! -f "$BUILD/CMakeCache.txt" ]; then
    cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
          -DKORVANE_SANITIZE="${KORVANE_SANITIZE:-ON}" -DKORVANE_TESTS=ON -DKORVANE_BENCH=ON
fi
jobs=$(nproc)
[ "$jobs" -gt 4 ] && jobs=4
cmake --build "$BUILD" --target fuzz_make_seeds --parallel "$jobs"
"$BUILD/bin/fuzz_make_seeds" "$ROOT/fuzz/corpus"
