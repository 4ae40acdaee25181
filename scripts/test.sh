#!/bin/sh
# Installs what is missing, builds Korvane, korvflash, the simulated stand and
# the tests (with AddressSanitizer and UndefinedBehaviorSanitizer), and runs
# every test through CTest under the offscreen platform.
set -e
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
. "$ROOT/scripts/deps.sh"
korvane_install_deps

BUILD="${KORVANE_TEST_BUILD:-$ROOT/build-test}"
SANITIZE="${KORVANE_SANITIZE:-ON}"
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
      -DKORVANE_SANITIZE="$SANITIZE" -DKORVANE_TESTS=ON -DKORVANE_BENCH=ON
cmake --build "$BUILD" --parallel "$(nproc)"

export QT_QPA_PLATFORM=offscreen
# intercept_tls_get_addr=0: this GCC's leak checker keeps a list of the
# threads' dynamic TLS blocks that goes stale under glibc 2.36 once a library
# with TLS has been loaded and unloaded, and its tracer then crashes at exit
# ("Tracer caught signal 11") though nothing leaked.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:strict_string_checks=1:intercept_tls_get_addr=0}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$ROOT/tests/lsan.supp:print_suppressions=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
cd "$BUILD"
ctest --output-on-failure --parallel "${KORVANE_TEST_JOBS:-$(nproc)}" "$@"
