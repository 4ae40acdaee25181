#!/bin/sh
# A screenshot command after scripts/run.sh has configured build/, then
# run.sh's configure again, then the screenshot command again: each finds
# its folder as it left it. The screenshot command runs whole, as a user
# starts it, with two stand-ins on PATH: cmake configures for real but its
# build steps only list what they would do (ninja -n), and xvfb-run records
# the tool it was to start. run.sh's configure step is the one it runs
# (scripts/builds.sh); building and starting Korvane are left out.
#
#   shots_after_run.sh SOURCE_FOLDER
set -e
SOURCE="$(cd "$1" && pwd)"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/korvane-shots.XXXXXX")"
trap 'rm -rf "$WORK"' EXIT INT TERM

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# A source tree of links, so the scripts' default folders (build/,
# build-shots/) are made in here and never in the real tree.
ROOT="$WORK/src"
mkdir "$ROOT"
for entry in "$SOURCE"/*; do
    case "$(basename "$entry")" in build*) continue ;; esac
    ln -s "$entry" "$ROOT/"
done
unset KORVANE_BUILD KORVANE_SHOT_BUILD

REAL_CMAKE="$(command -v cmake)"
mkdir "$WORK/stubs"
cat >"$WORK/stubs/cmake" <<STUB
#!/bin/sh
if [ "\$1" = "--build" ]; then
    exec "$REAL_CMAKE" "\$@" -- -n
fi
exec "$REAL_CMAKE" "\$@"
STUB
cat >"$WORK/stubs/xvfb-run" <<STUB
#!/bin/sh
printf '%s\n' "\$@" >"$WORK/xvfb-run.args"
STUB
chmod +x "$WORK/stubs/cmake" "$WORK/stubs/xvfb-run"
PATH="$WORK/stubs:$PATH"
export PATH

. "$ROOT/scripts/builds.sh"
RUN_BUILD="$(korvane_run_build_dir)"
SHOT_BUILD="$(korvane_shot_build_dir)"
[ "$RUN_BUILD" = "$ROOT/build" ] || fail "run.sh builds in $RUN_BUILD, not build/"

# The options a folder's cache holds, one "NAME=VALUE" a line.
options() {
    grep -E '^(CMAKE_BUILD_TYPE|KORVANE_TESTS|KORVANE_SIM|KORVANE_SANITIZE):' "$1/CMakeCache.txt" |
        sed 's/:[A-Z]*=/=/' | sort
}
run_configure() {
    korvane_configure_run "$RUN_BUILD" ON >"$WORK/run-configure.log" 2>&1 ||
        { cat "$WORK/run-configure.log"; fail "run.sh's configure"; }
}
screenshot() {
    rm -f "$WORK/xvfb-run.args"
    sh "$ROOT/scripts/screenshot-cptester.sh" >"$WORK/shot.log" 2>&1 ||
        { cat "$WORK/shot.log"; fail "scripts/screenshot-cptester.sh $*"; }
    grep -qx "$SHOT_BUILD/bin/shot_cptester" "$WORK/xvfb-run.args" ||
        fail "the screenshot tool started is not $SHOT_BUILD/bin/shot_cptester"
}

RUN_OPTIONS="CMAKE_BUILD_TYPE=RelWithDebInfo
KORVANE_SANITIZE=OFF
KORVANE_SIM=ON
KORVANE_TESTS=OFF"

run_configure
[ "$(options "$RUN_BUILD")" = "$RUN_OPTIONS" ] || fail "build/ configured as $(options "$RUN_BUILD")"
screenshot "after run.sh"
[ "$(options "$RUN_BUILD")" = "$RUN_OPTIONS" ] ||
    fail "the screenshot command changed build/ to $(options "$RUN_BUILD")"
cp "$SHOT_BUILD/CMakeCache.txt" "$WORK/shots.cache"

run_configure
cmp -s "$SHOT_BUILD/CMakeCache.txt" "$WORK/shots.cache" || fail "run.sh's configure changed $SHOT_BUILD"
screenshot "after run.sh again"
[ "$(options "$RUN_BUILD")" = "$RUN_OPTIONS" ] ||
    fail "the second screenshot command changed build/ to $(options "$RUN_BUILD")"

# An operator's own build folder for run.sh does not move the tools' one.
[ "$(KORVANE_BUILD="$WORK/own"; korvane_shot_build_dir)" = "$SHOT_BUILD" ] ||
    fail "KORVANE_BUILD moves the screenshot tools' folder"
echo "ok: build/ and $(basename "$SHOT_BUILD")/ keep their own options in either order"
