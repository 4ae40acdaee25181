#!/bin/sh
# scripts/run.sh, then a screenshot command, then run.sh again and the
# screenshot command again: each command finds its folder as it left it, so
# its second build has nothing to do. The screenshot command runs whole, as a
# user starts it; of run.sh its configure and build steps run
# (scripts/builds.sh), installing and starting Korvane are left out.
#
# Building for real would take minutes, so stand-ins on PATH keep the build
# steps and drop the work: cmake configures for real and its build steps
# first list what ninja would do (ninja -n, read below), then build with a
# compiler launcher that only preprocesses (ninja learns each object's
# headers) and writes an empty object, and a linker launcher that writes an
# empty file. Ninja then holds each folder as built, with the real command
# lines, so a later configure that changed a flag, an option or a header
# shows as steps in the next list. xvfb-run records the tool
# it was to start.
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
# A build step: the list of what would be done goes to build.log, then the
# build runs. A configure gets the launchers below, as a user's own launcher
# would be given (for the project's targets only: cmake's checks of the
# compiler run the real one).
LAUNCHERS="-DCMAKE_C_COMPILER_LAUNCHER=$WORK/stubs/compile -DCMAKE_CXX_COMPILER_LAUNCHER=$WORK/stubs/compile"
LAUNCHERS="$LAUNCHERS -DCMAKE_C_LINKER_LAUNCHER=$WORK/stubs/link -DCMAKE_CXX_LINKER_LAUNCHER=$WORK/stubs/link"
cat >"$WORK/stubs/cmake" <<STUB
#!/bin/sh
if [ "\$1" = "--build" ]; then
    "$REAL_CMAKE" "\$@" -- -n >"$WORK/build.log" 2>&1 || { cat "$WORK/build.log"; exit 1; }
    "$REAL_CMAKE" "\$@" >"$WORK/build-made.log" 2>&1 || { cat "$WORK/build-made.log"; exit 1; }
    exit 0
fi
if [ "\$1" = "-S" ]; then
    exec "$REAL_CMAKE" "\$@" $LAUNCHERS
fi
exec "$REAL_CMAKE" "\$@"
STUB
printf '' | cc -x c -c -o "$WORK/empty.o" -
cat >"$WORK/stubs/compile" <<STUB
#!/bin/sh
# COMPILER ARG...: the compiler only preprocesses, so the depfile it writes
# names every header as a real build's does, and the object is an empty one.
out=""
count=\$#
while [ "\$count" -gt 0 ]; do
    arg="\$1"; shift; count=\$((count - 1))
    if [ "\$arg" = "-o" ]; then
        out="\$1"; shift; count=\$((count - 1))
        set -- "\$@" -o /dev/null
    else
        set -- "\$@" "\$arg"
    fi
done
"\$@" -E || exit 1
cp "$WORK/empty.o" "\$out"
STUB
cat >"$WORK/stubs/link" <<STUB
#!/bin/sh
# LINKER ARG...: an empty file for -o.
while [ \$# -gt 0 ]; do
    if [ "\$1" = "-o" ]; then : >"\$2"; chmod +x "\$2"; exit 0; fi
    shift
done
exit 1
STUB
cat >"$WORK/stubs/xvfb-run" <<STUB
#!/bin/sh
printf '%s\n' "\$@" >"$WORK/xvfb-run.args"
STUB
chmod +x "$WORK/stubs/cmake" "$WORK/stubs/compile" "$WORK/stubs/link" "$WORK/stubs/xvfb-run"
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
run_sh() {
    rm -f "$WORK/build.log"
    { korvane_configure_run "$RUN_BUILD" ON && korvane_build_run "$RUN_BUILD"; } >"$WORK/run.log" 2>&1 ||
        { cat "$WORK/run.log"; fail "run.sh $*"; }
}
screenshot() {
    rm -f "$WORK/xvfb-run.args" "$WORK/build.log"
    sh "$ROOT/scripts/screenshot-cptester.sh" >"$WORK/shot.log" 2>&1 ||
        { cat "$WORK/shot.log"; fail "scripts/screenshot-cptester.sh $*"; }
    grep -qx "$SHOT_BUILD/bin/shot_cptester" "$WORK/xvfb-run.args" ||
        fail "the screenshot tool started is not $SHOT_BUILD/bin/shot_cptester"
}
# What the last build step listed: steps for a folder's first build, none
# for a folder that the same command built before.
expect_steps() {
    grep -q '^\[1/[0-9]*\] ' "$WORK/build.log" || { cat "$WORK/build.log"; fail "$* lists no build step"; }
}
expect_no_work() {
    grep -qx 'ninja: no work to do.' "$WORK/build.log" ||
        { head -n 20 "$WORK/build.log"; fail "$* rebuilds ($(grep -c '^\[' "$WORK/build.log") steps)"; }
}

RUN_OPTIONS="CMAKE_BUILD_TYPE=RelWithDebInfo
KORVANE_SANITIZE=OFF
KORVANE_SIM=ON
KORVANE_TESTS=OFF"

run_sh "in a new tree"
expect_steps "run.sh's first build"
[ "$(options "$RUN_BUILD")" = "$RUN_OPTIONS" ] || fail "build/ configured as $(options "$RUN_BUILD")"
screenshot "after run.sh"
expect_steps "the screenshot command's first build"
[ "$(options "$RUN_BUILD")" = "$RUN_OPTIONS" ] ||
    fail "the screenshot command changed build/ to $(options "$RUN_BUILD")"
cp "$SHOT_BUILD/CMakeCache.txt" "$WORK/shots.cache"

run_sh "after a screenshot"
expect_no_work "run.sh after a screenshot"
cmp -s "$SHOT_BUILD/CMakeCache.txt" "$WORK/shots.cache" || fail "run.sh's configure changed $SHOT_BUILD"
screenshot "after run.sh again"
expect_no_work "the screenshot command after run.sh"
[ "$(options "$RUN_BUILD")" = "$RUN_OPTIONS" ] ||
    fail "the second screenshot command changed build/ to $(options "$RUN_BUILD")"

# An operator's own build folder for run.sh does not move the tools' one.
[ "$(KORVANE_BUILD="$WORK/own"; korvane_shot_build_dir)" = "$SHOT_BUILD" ] ||
    fail "KORVANE_BUILD moves the screenshot tools' folder"
echo "ok: build/ and $(basename "$SHOT_BUILD")/ keep their own options, and neither command rebuilds after the other"
