#!/bin/sh
# Checks that one build is enough after a change to a form or a compiled-in
# picture. In a copy of the tree, configured as scripts/run.sh --simulated
# and scripts/test.sh configure their build folders, it builds Korvane,
# korvflash, the simulated stand and a test that includes a form, changes a
# form of each program and one of Korvane's pictures, builds once more, and
# looks for the new values in the generated form header and in the rebuilt
# programs. The first builds must print no compiler warning: the optimised
# one warns of what the debug one does not look at. Run by .ci/run; needs
# what scripts/test.sh installs.
set -e
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/korvane-one-build.XXXXXX")"
trap 'rm -rf "$WORK"' EXIT INT TERM
JOBS="$(nproc)"

mkdir "$WORK/src"
tar -C "$ROOT" --exclude='./build*' --exclude='./.git' --exclude='./fuzz/corpus' -cf - . |
    tar -C "$WORK/src" -xf -

# name, cmake options, targets: the folders the two scripts make.
configure_and_build() {
    name="$1"; opts="$2"; targets="$3"
    # shellcheck disable=SC2086
    cmake -S "$WORK/src" -B "$WORK/$name" -G Ninja $opts >"$WORK/$name.log" 2>&1 ||
        { cat "$WORK/$name.log"; exit 1; }
    build "$name" "$targets"
}
build() {
    # shellcheck disable=SC2086
    cmake --build "$WORK/$1" --parallel "$JOBS" --target $2 >>"$WORK/$1.log" 2>&1 ||
        { cat "$WORK/$1.log"; exit 1; }
}

RUN_OPTS="-DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVANE_TESTS=OFF -DKORVANE_BENCH=OFF -DKORVANE_SIM=ON"
TEST_OPTS="-DCMAKE_BUILD_TYPE=Debug -DKORVANE_SANITIZE=ON -DKORVANE_TESTS=ON -DKORVANE_BENCH=ON"
echo "one build: first builds in $WORK"
configure_and_build run "$RUN_OPTS" "Korvane korvflash simstand simhidapi"
configure_and_build test "$TEST_OPTS" "Korvane korvflash tst_cptesterform"

warnings=0
for name in run test; do
    if grep -q ': warning: ' "$WORK/$name.log"; then
        echo "FAIL the $name build warns:"
        grep -A4 ': warning: ' "$WORK/$name.log"
        warnings=1
    else
        echo "ok   the $name build prints no warning"
    fi
done

STAMP="$(date +%s)$$"
FORM_MARK="KorvaneFormCheck$STAMP"
FLASH_MARK="KorvflashFormCheck$STAMP"
PICTURE_MARK="KorvanePictureCheck$STAMP"
# The CP tester form's window title and one geometry, korvflash's window
# title, and bytes added to the end of a picture (which still loads).
sed -i "0,/<string>Form<\/string>/s//<string>$FORM_MARK<\/string>/" "$WORK/src/forms/cptester.ui"
sed -i "0,/<width>[0-9]*<\/width>/s//<width>4321<\/width>/" "$WORK/src/forms/cptester.ui"
sed -i "s/<string>bootloader V1.0<\/string>/<string>$FLASH_MARK<\/string>/" "$WORK/src/korvflash/unit1.ui"
printf '%s' "$PICTURE_MARK" >>"$WORK/src/pics/Bosch.png"
grep -q "$FORM_MARK" "$WORK/src/forms/cptester.ui"
grep -q "$FLASH_MARK" "$WORK/src/korvflash/unit1.ui"

build run "Korvane korvflash"
build test "Korvane korvflash tst_cptesterform"

failed=0
expect() {
    if grep -aq "$2" "$1"; then
        echo "ok   ${1#"$WORK"/} holds $2"
    else
        echo "FAIL ${1#"$WORK"/} lacks $2 after one build"
        failed=1
    fi
}
for name in run test; do
    header="$(find "$WORK/$name" -name ui_cptester.h | head -n 1)"
    expect "$header" "$FORM_MARK"
    expect "$header" "4321"
    expect "$WORK/$name/bin/Korvane" "$FORM_MARK"
    expect "$WORK/$name/bin/Korvane" "$PICTURE_MARK"
    expect "$WORK/$name/bin/korvflash" "$FLASH_MARK"
done
expect "$WORK/test/bin/tst_cptesterform" "$FORM_MARK"
[ "$warnings" -eq 0 ] || failed=1
exit "$failed"
