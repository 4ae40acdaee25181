#!/bin/sh
# Fuzzes Korvane's parsers of outside input with libFuzzer.
#
#   scripts/fuzz.sh [seconds] [target...]
#
# Builds the clang fuzzing build in build-fuzz/ (installing clang and its
# fuzzing runtime when missing), then fuzzes every target of
# fuzz/CMakeLists.txt, or the named ones, for `seconds` each (600 by default).
# Inputs that reach new code are merged into fuzz/corpus/<target>/; inputs
# that crash, leak, hang or run out of memory are kept in
# fuzz/crashes/<target>/ (not committed). Prints per target the executions
# per second, the corpus size and libFuzzer's coverage figures (cov: edges,
# ft: features). Exits non-zero when any target found a problem.
#
# KORVANE_FUZZ_JOBS: targets fuzzed side by side, one core each (default 1).
# KORVANE_FUZZ_BUILD: the build folder (default build-fuzz).
set -e
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
. "$ROOT/scripts/deps.sh"

SECONDS_EACH=600
case "$1" in
    ''|*[!0-9]*) ;;
    *) SECONDS_EACH="$1"; shift ;;
esac
JOBS="${KORVANE_FUZZ_JOBS:-1}"
case "$JOBS" in ""|*[!0-9]*|0) JOBS=1 ;; esac
BUILD="${KORVANE_FUZZ_BUILD:-$ROOT/build-fuzz}"
CORPUS="$ROOT/fuzz/corpus"
REGRESSIONS="$ROOT/fuzz/regressions"
CRASHES="$ROOT/fuzz/crashes"
FUZZ_PACKAGES="clang libclang-rt-14-dev llvm-14"

install_fuzz_deps() {
    korvane_install_deps
    korvane_install_packages $FUZZ_PACKAGES
}

build_fuzzers() {
    jobs=$(nproc)
    [ "$jobs" -gt 4 ] && jobs=4
    cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
          -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" -DCMAKE_C_FLAGS_DEBUG="-g -O1" \
          -DKORVANE_FUZZ=ON -DKORVANE_TESTS=OFF -DKORVANE_BENCH=OFF -DKORVANE_SANITIZE=OFF >/dev/null
    cmake --build "$BUILD" --target korvane_fuzzers --parallel "$jobs"
}

# One target: fuzz into a fresh work folder next to the corpus, then merge
# what reaches new code into the corpus. Writes <name>.result for the summary.
fuzz_target() {
    name="$1"
    work="$BUILD/work/$name"
    log="$BUILD/logs/$name.log"
    rm -rf "$work"
    mkdir -p "$work" "$CORPUS/$name" "$CRASHES/$name" "$BUILD/logs"
    set -- "$work" "$CORPUS/$name"
    [ -d "$REGRESSIONS/$name" ] && set -- "$@" "$REGRESSIONS/$name"
    status=0
    "$BUILD/bin/fuzz_$name" -max_total_time="$SECONDS_EACH" -timeout=25 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$CRASHES/$name/" "$@" >"$log" 2>&1 || status=$?
    "$BUILD/bin/fuzz_$name" -merge=1 -timeout=25 -artifact_prefix="$CRASHES/$name/" \
        "$CORPUS/$name" "$work" >"$BUILD/logs/$name.merge.log" 2>&1 || true

    execs=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n 1)
    cov=$(grep -E '^#[0-9]+.*cov: ' "$log" | tail -n 1 | sed -n 's/.*\(cov: [0-9]*\) \(ft: [0-9]*\).*/\1 \2/p')
    files=$(find "$CORPUS/$name" -type f | wc -l)
    bytes=$(find "$CORPUS/$name" -type f -exec cat {} + | wc -c)
    found=$(find "$CRASHES/$name" -type f -newer "$log.start" 2>/dev/null | wc -l)
    if [ "$status" -ne 0 ] || [ "$found" -ne 0 ]; then verdict="PROBLEM (exit $status)"; else verdict="ok"; fi
    printf '%-16s %-20s %8s exec/s  corpus %4s files %7s bytes  %s\n' \
        "$name" "$verdict" "${execs:-?}" "$files" "$bytes" "${cov:-cov: ?}" >"$BUILD/logs/$name.result"
    if [ "$verdict" != "ok" ]; then
        grep -m 1 -E '^SUMMARY|ERROR:|fuzz check failed' "$log" | sed 's/^/                 /' >>"$BUILD/logs/$name.result"
        echo "                 $found new input(s) in $CRASHES/$name/" >>"$BUILD/logs/$name.result"
    fi
    [ "$verdict" = "ok" ]
}

run_target() {
    touch "$BUILD/logs/$1.log.start"
    fuzz_target "$1"
}

install_fuzz_deps
build_fuzzers

ALL="$(cat "$BUILD/fuzz/targets.txt")"
if [ $# -eq 0 ]; then
    set -- $ALL
fi
for name in "$@"; do
    echo "$ALL" | grep -qx "$name" || { echo "no fuzz target '$name'; there are: $(echo $ALL)" >&2; exit 2; }
done

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:strict_string_checks=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$ROOT/tests/lsan.supp:print_suppressions=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
[ -x /usr/lib/llvm-14/bin/llvm-symbolizer ] && export ASAN_SYMBOLIZER_PATH=/usr/lib/llvm-14/bin/llvm-symbolizer

mkdir -p "$BUILD/logs"
echo "Fuzzing $# target(s) for $SECONDS_EACH s each, $JOBS at a time"
failed=0
total=$#
index=0
pids=""
for name in "$@"; do
    rm -f "$BUILD/logs/$name.result"
    echo "  $name ..."
    run_target "$name" &
    pids="$pids $!"
    index=$((index + 1))
    # A batch of KORVANE_FUZZ_JOBS targets runs side by side; the next waits.
    if [ $((index % JOBS)) -eq 0 ] || [ "$index" -eq "$total" ]; then
        for pid in $pids; do
            wait "$pid" || failed=1
        done
        pids=""
    fi
done

echo
echo "target           result                 figures"
for name in "$@"; do
    cat "$BUILD/logs/$name.result" 2>/dev/null || echo "$name: no result"
done
echo
echo "Logs: $BUILD/logs/<target>.log"
if [ "$failed" -ne 0 ]; then
    echo "Problems found; their inputs are in $CRASHES/<target>/ (replay one: $BUILD/bin/fuzz_<target> <file>)."
    echo "Once fixed, add the input to fuzz/corpus/<target>/ so the replay test keeps it."
    exit 1
fi
