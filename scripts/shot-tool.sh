#!/bin/sh
# Builds one screenshot tool of tests/screenshots in the tools' own build
# folder (build-shots/, see scripts/builds.sh) and runs it under Xvfb with
# the xcb platform, in a home and runtime folder of its own, so a tool never
# leaves files (a launcher, settings) in the real home.
#
#   shot-tool.sh [--wm] TARGET SCREEN [ARG...]
#
# SCREEN is the virtual screen's size ("1920x1080"); --wm starts openbox
# first, where it is installed, for tools that need dialogs placed and
# activated by a window manager. The ARGs go to the tool.
set -e
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
. "$ROOT/scripts/builds.sh"
BUILD="$(korvane_shot_build_dir)"
WM=""
if [ "$1" = "--wm" ]; then WM=1; shift; fi
TARGET="$1"; SCREEN="$2"; shift 2
korvane_configure_shots "$BUILD" >/dev/null
cmake --build "$BUILD" --target "$TARGET"
RUNTIME="$(mktemp -d)"
trap 'rm -rf "$RUNTIME"' EXIT
HOME="$RUNTIME" XDG_RUNTIME_DIR="$RUNTIME" QT_QPA_PLATFORM=xcb SHOT_WM="$WM" \
    xvfb-run -a -s "-screen 0 ${SCREEN}x24" sh -c '
        if [ -n "$SHOT_WM" ] && command -v openbox >/dev/null; then openbox >/dev/null 2>&1 & sleep 1; fi
        exec "$@"' sh "$BUILD/bin/$TARGET" "$@"
