#!/bin/sh
# Starts a built Korvane against the simulated stand (run.sh --simulated
# builds, then comes here). Korvane is copied with the simulated libhidapi.so
# into BUILD/simulated/, its application folder there with its own
# config.ini, demonstration plans and print template, and the simstand
# program plugs the boards below and starts it.
#
# The simulated copy runs in a home of its own, BUILD/simulated/home: at each
# start Korvane puts its launcher on the desktop and into the applications
# menu, and an operator's launchers must never start a copy that shows
# invented readings. So a simulated run writes nothing outside BUILD.
#
#   KORVANE_BUILD=DIR scripts/simulated.sh [KORVANE ARGS...]   (DIR: build/ by default)
set -e
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
. "$ROOT/scripts/session.sh"
korvane_need_session

# The simulated stand's boards: USB boards as KIND or KIND:VID:PID (hex),
# each maybe followed by /INPUT=VALUE settings (the CP tester's pump turns at
# 1500 rev/min, so its rail builds pressure), serial boards as KIND (each gets
# a pseudo-terminal; simstand prints its path).
SIM_USB_BOARDS="${SIM_USB_BOARDS:-tnvd cpfm cptester/rpm=1500}"
SIM_SERIAL_BOARDS="${SIM_SERIAL_BOARDS:-}"

BUILD="${KORVANE_BUILD:-$ROOT/build}"
for built in bin/Korvane bin/simstand sim/libhidapi.so; do
    if [ ! -e "$BUILD/$built" ]; then
        echo "$BUILD/$built is missing: build with scripts/run.sh --simulated first." >&2
        exit 1
    fi
done

SIMDIR="$BUILD/simulated"
mkdir -p "$SIMDIR"
# Copy, then rename over: a Korvane still running from here keeps its files.
place() {
    cp "$1" "$SIMDIR/.$2.new" && mv -f "$SIMDIR/.$2.new" "$SIMDIR/$2"
}
place "$BUILD/bin/Korvane" Korvane
[ -x "$BUILD/bin/korvflash" ] && place "$BUILD/bin/korvflash" korvflash
place "$BUILD/sim/libhidapi.so" libhidapi.so
# The default style sheet, unless the operator has one there already.
[ -f "$SIMDIR/style.css" ] || cp "$ROOT/app/style.css" "$SIMDIR/style.css"
# The result reports' folder, which Korvane expects beside itself.
mkdir -p "$SIMDIR/testplan_result"
# A first start finds its configuration (an empty one: every panel shown).
[ -f "$SIMDIR/config.ini" ] || : > "$SIMDIR/config.ini"
# A demonstration plan to run: the injector "0445010DEMO" on the chooser's
# Bosch Embedded page, and the plan "DEMO-CP1.csv" on its Bosch User page;
# and the comment File > Print starts from. Files already there (an
# operator's own) are kept.
for f in injectors_bosch.csv testplans_bosch.csv custom_tp/bosch/DEMO-CP1.csv template.txt; do
    if [ ! -e "$SIMDIR/$f" ]; then
        mkdir -p "$(dirname "$SIMDIR/$f")"
        cp "$ROOT/sim/demo/$f" "$SIMDIR/$f"
    fi
done

# The home of its own. The session's display, bus and authority stay
# reachable: their places are given whole, as they were found from the real
# home and runtime folder.
SIMHOME="$SIMDIR/home"
mkdir -p "$SIMHOME/.config" "$SIMHOME/.local/share" "$SIMHOME/.local/state" "$SIMHOME/.cache" "$SIMHOME/.runtime"
chmod 700 "$SIMHOME/.runtime"
REAL_HOME="${HOME:-}"
REAL_RUNTIME="${XDG_RUNTIME_DIR:-}"
if [ -z "${XAUTHORITY:-}" ] && [ -n "$REAL_HOME" ] && [ -f "$REAL_HOME/.Xauthority" ]; then
    export XAUTHORITY="$REAL_HOME/.Xauthority"
fi
if [ -n "$REAL_RUNTIME" ]; then
    case "${WAYLAND_DISPLAY:-}" in
    '' | /*) ;;
    *) export WAYLAND_DISPLAY="$REAL_RUNTIME/$WAYLAND_DISPLAY" ;;
    esac
    if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ] && [ -S "$REAL_RUNTIME/bus" ]; then
        export DBUS_SESSION_BUS_ADDRESS="unix:path=$REAL_RUNTIME/bus"
    fi
fi
export HOME="$SIMHOME"
export XDG_CONFIG_HOME="$SIMHOME/.config"
export XDG_DATA_HOME="$SIMHOME/.local/share"
export XDG_STATE_HOME="$SIMHOME/.local/state"
export XDG_CACHE_HOME="$SIMHOME/.cache"
export XDG_RUNTIME_DIR="$SIMHOME/.runtime"
export XDG_DESKTOP_DIR="$SIMHOME/Desktop"

BOARDS=""
for b in $SIM_USB_BOARDS; do BOARDS="$BOARDS --usb $b"; done
for b in $SIM_SERIAL_BOARDS; do BOARDS="$BOARDS --serial $b"; done
# shellcheck disable=SC2086
exec "$BUILD/bin/simstand" --folder "$SIMDIR" $BOARDS --run "$SIMDIR/Korvane" "$@"
