#!/bin/sh
# Installs what is missing, builds Korvane and korvflash, and starts Korvane
# from its build folder (its application folder, where config.ini, the plan
# folders and libhidapi.so live).
#
# With --simulated, Korvane runs against the simulated stand instead of real
# boards: it is copied with the simulated libhidapi.so into build/simulated/
# (its application folder there, with its own config.ini), and the simstand
# program plugs the boards below and starts it.
set -e
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
. "$ROOT/scripts/deps.sh"
korvane_install_deps

SIMULATED=OFF
if [ "$1" = "--simulated" ]; then
    SIMULATED=ON
    shift
fi

# The simulated stand's boards: USB boards as KIND or KIND:VID:PID (hex),
# each maybe followed by /INPUT=VALUE settings (the CP tester's pump turns at
# 1500 rev/min, so its rail builds pressure), serial boards as KIND (each gets
# a pseudo-terminal; simstand prints its path).
SIM_USB_BOARDS="${SIM_USB_BOARDS:-tnvd cpfm cptester/rpm=1500}"
SIM_SERIAL_BOARDS="${SIM_SERIAL_BOARDS:-}"

BUILD="${KORVANE_BUILD:-$ROOT/build}"
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVANE_TESTS=OFF -DKORVANE_BENCH=OFF \
      -DKORVANE_SIM="$SIMULATED"
cmake --build "$BUILD" --parallel "$(nproc)"

if [ "$SIMULATED" = OFF ]; then
    mkdir -p "$BUILD/bin/testplan_result"
    exec "$BUILD/bin/Korvane" "$@"
fi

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
# Bosch Embedded page, and the plan "DEMO-CP1.csv" on its Bosch User page.
# Files already there (an operator's own) are kept.
for f in injectors_bosch.csv testplans_bosch.csv custom_tp/bosch/DEMO-CP1.csv; do
    if [ ! -e "$SIMDIR/$f" ]; then
        mkdir -p "$(dirname "$SIMDIR/$f")"
        cp "$ROOT/sim/demo/$f" "$SIMDIR/$f"
    fi
done

BOARDS=""
for b in $SIM_USB_BOARDS; do BOARDS="$BOARDS --usb $b"; done
for b in $SIM_SERIAL_BOARDS; do BOARDS="$BOARDS --serial $b"; done
# shellcheck disable=SC2086
exec "$BUILD/bin/simstand" --folder "$SIMDIR" $BOARDS --run "$SIMDIR/Korvane" "$@"
