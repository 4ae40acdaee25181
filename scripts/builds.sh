#!/bin/sh
# The build folders of the scripts and how each is configured, in one place.
# Sourced (with ROOT set to the source folder) by run.sh, the screenshot
# tools and the test that runs them one after the other.
#
# Each folder keeps the options it was made with: run.sh's build/ holds an
# optimised Korvane without the tests, the screenshot tools' build-shots/ a
# debug build with the tools (they live among the tests). Neither command
# reconfigures the other's folder, so they work in any order and a run.sh
# after a screenshot rebuilds nothing.

# Where run.sh builds and starts Korvane: KORVANE_BUILD, else build/.
korvane_run_build_dir() {
    echo "${KORVANE_BUILD:-$ROOT/build}"
}

# Where the screenshot tools are built and their pictures go by default:
# KORVANE_SHOT_BUILD, else build-shots/.
korvane_shot_build_dir() {
    echo "${KORVANE_SHOT_BUILD:-$ROOT/build-shots}"
}

# korvane_configure_run FOLDER SIMULATED: Korvane and korvflash, with the
# simulated stand when SIMULATED is ON.
korvane_configure_run() {
    cmake -S "$ROOT" -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
          -DKORVANE_TESTS=OFF -DKORVANE_BENCH=OFF -DKORVANE_SIM="$2"
}

# korvane_build_run FOLDER: everything run.sh's folder holds.
korvane_build_run() {
    cmake --build "$1" --parallel "$(nproc)"
}

# korvane_configure_shots FOLDER: the screenshot tools (shot_* targets).
korvane_configure_shots() {
    cmake -S "$ROOT" -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
          -DKORVANE_TESTS=ON -DKORVANE_BENCH=OFF -DKORVANE_SANITIZE=OFF
}
