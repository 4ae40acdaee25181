#!/bin/sh
# Draws the flasher's chip picture (154 x 154, transparent) with ImageMagick.
# Run by hand when the picture changes; chip.png is committed.
set -e
cd "$(dirname "$0")"
pins=""
for i in 0 1 2 3 4 5 6 7; do
    p=$((33 + i * 12))
    pins="$pins rectangle $p,8 $((p + 5)),30 rectangle $p,124 $((p + 5)),146"
    pins="$pins rectangle 8,$p 30,$((p + 5)) rectangle 124,$p 146,$((p + 5))"
done
convert -size 154x154 xc:none \
    -fill '#b8b8b8' -stroke '#606060' -strokewidth 1 -draw "$pins" \
    -fill '#2b2b2b' -stroke '#101010' -strokewidth 2 -draw "roundrectangle 26,26 128,128 6,6" \
    -fill '#4a4a4a' -stroke none -draw "circle 42,42 47,42" \
    -fill '#d8d8d8' -font DejaVu-Sans-Bold -pointsize 18 -gravity center -annotate +0-6 'MCU' \
    -pointsize 10 -annotate +0+14 'BOOT' \
    PNG32:chip.png
