#!/bin/sh
# Installs what Korvane needs to build, run and test on Debian 12, when it is
# missing. Sourced by run.sh and test.sh; needs root (or sudo) for apt-get.
# xdg-utils brings xdg-open, which opens a written report with the desktop's
# program for PDF files; outside a known desktop it finds that program by
# the file's type, which it reads with file. xdotool plays the operator,
# with real key presses, in the tests that run the built program under Xvfb.
KORVANE_PACKAGES="cmake ninja-build g++ pkg-config qtbase5-dev qtbase5-dev-tools \
libqt5serialport5-dev libqcustomplot-dev libhidapi-dev libhidapi-hidraw0 \
libbenchmark-dev poppler-utils fonts-wine fonts-liberation xvfb xauth imagemagick \
xdg-utils file xdotool"

korvane_install_deps() {
    korvane_install_packages $KORVANE_PACKAGES
}

# Installs those of the named Debian packages that are missing.
korvane_install_packages() {
    missing=""
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
    done
    [ -z "$missing" ] && return 0
    echo "Installing:$missing"
    if [ "$(id -u)" -eq 0 ]; then SUDO=""; else SUDO="sudo"; fi
    export DEBIAN_FRONTEND=noninteractive
    $SUDO apt-get update -qq && $SUDO apt-get install -y -qq --no-install-recommends $missing
}
