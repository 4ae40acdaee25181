#!/bin/sh
# Starts a program under Xvfb with a throw-away home, waits, and saves a
# screenshot of the whole screen: scripts/screenshot.sh out.png program [args]
# A window manager (openbox, when installed) draws titles and honours maximize.
set -e
OUT="$1"; shift
HOME_DIR="$(mktemp -d)"
HOME="$HOME_DIR" XDG_RUNTIME_DIR="$HOME_DIR" QT_QPA_PLATFORM=xcb \
xvfb-run -a -s "-screen 0 1400x900x24" sh -c '
    if command -v openbox >/dev/null; then openbox >/dev/null 2>&1 & sleep 1; fi
    "$@" &
    pid=$!
    sleep "${SHOT_DELAY:-4}"
    import -window root "'"$OUT"'"
    kill $pid 2>/dev/null || true
' sh "$@"
rm -rf "$HOME_DIR"
