#!/bin/sh
# Draws Korvane's own simple icons into pics/ with ImageMagick. Run by hand
# when an icon changes; the PNG files are committed.
set -e
cd "$(dirname "$0")/../pics"
C="convert -size 64x64 xc:none"

$C -fill '#e8b84a' -stroke '#7a5a10' -strokewidth 2 -draw "polygon 4,16 24,16 30,22 60,22 60,56 4,56" open.png
$C -fill '#2f5fa8' -stroke '#12305a' -strokewidth 2 -draw "roundrectangle 6,6 58,58 4,4" \
   -fill '#e8eef8' -stroke none -draw "rectangle 16,8 48,26" -fill '#cfd8e6' -draw "rectangle 14,36 50,56" save.png
$C -fill '#dddddd' -stroke '#444444' -strokewidth 2 -draw "rectangle 18,6 46,26" \
   -fill '#888888' -draw "roundrectangle 4,24 60,48 4,4" -fill white -draw "rectangle 18,40 46,60" print.png
power() { $C -fill none -stroke "$1" -strokewidth 7 -draw "arc 10,12 54,56 300,240" \
   -draw "line 32,6 32,32" "$2"; }
power '#20b020' power_on.png
power '#c02020' power_off.png
$C -fill '#3070c0' -stroke '#103060' -strokewidth 2 -draw "roundrectangle 4,4 60,60 10,10" \
   -fill white -stroke none -pointsize 40 -gravity center -annotate 0 'K' appicon.png
convert appicon.png -define icon:auto-resize=64,32,16 appicon_old.ico
cp appicon_old.ico appicon.ico
plus() { $C -fill "$1" -stroke none -draw "rectangle 26,8 38,56" -draw "rectangle 8,26 56,38" "$2"; }
minus() { $C -fill "$1" -stroke none -draw "rectangle 8,26 56,38" "$2"; }
plus '#20a020' add_64x64.png; plus '#2060c0' add_2_64x64.png
minus '#c02020' minus__64x64.png; minus '#2060c0' minus_2_64x64.png
maker() { convert -size 160x48 xc:white -fill "$1" -stroke none -draw "roundrectangle 2,2 157,45 8,8" \
   -fill white -pointsize 22 -gravity center -annotate 0 "$2" "$3"; }
maker '#c01818' 'BOSCH' Bosch.png; maker '#0060a0' 'SIEMENS' SiemensVdo.png
maker '#303030' 'DELPHI' Delphi.png; maker '#d02020' 'DENSO' Denso.png
convert -size 128x128 xc:none -fill none -stroke '#404040' -strokewidth 6 -draw "line 16,112 112,112" \
   -draw "line 16,112 96,24" -strokewidth 4 -draw "arc 40,72 88,152 270,318" angle-128.png
$C -fill '#e0e0e0' -stroke '#404040' -strokewidth 4 -draw "circle 32,32 32,6" circle.png
$C -stroke '#2080e0' -strokewidth 5 -draw "line 32,4 32,60" -draw "line 8,18 56,46" -draw "line 8,46 56,18" cold.png
$C -fill '#e04010' -stroke none -draw "path 'M 32,4 C 52,24 50,44 32,60 C 14,44 12,24 32,4 Z'" \
   -fill '#f8c020' -draw "circle 32,44 32,34" heat.png
arrow() { $C -fill none -stroke "$1" -strokewidth 6 -draw "arc 10,10 54,54 $2" -fill "$1" -stroke none -draw "polygon $3" "$4"; }
arrow '#206020' '180,360' '48,28 62,28 55,40' forward_arrow_back_redo.png
arrow '#203080' '180,360' '48,28 62,28 55,40' redo_arrow.png
arrow '#404040' '120,420' '44,8 58,14 48,24' rotate.png
arrow '#2060c0' '200,500' '48,40 60,30 60,46' rotate_dir1.png
convert rotate_dir1.png -flop rotate_dir2.png
$C -fill '#f0d070' -stroke '#604000' -strokewidth 2 -draw "rectangle 4,20 60,44" \
   -draw "line 12,20 12,30" -draw "line 20,20 20,34" -draw "line 28,20 28,30" -draw "line 36,20 36,34" \
   -draw "line 44,20 44,30" -draw "line 52,20 52,34" rule.png
$C -fill '#d01010' -stroke white -strokewidth 2 -draw "polygon 20,4 44,4 60,20 60,44 44,60 20,60 4,44 4,20" \
   -fill white -stroke none -draw "rectangle 14,28 50,36" stop_signal.png
$C -fill '#e0e0e0' -stroke '#404040' -strokewidth 3 -draw "roundrectangle 26,4 38,46 6,6" \
   -fill '#d02020' -stroke '#404040' -draw "circle 32,50 32,60" -stroke none -draw "rectangle 29,24 35,48" temperature_5.png
$C -fill '#20a040' -stroke '#105020' -strokewidth 2 -draw "circle 32,32 32,4" \
   -fill white -stroke none -draw "polygon 24,18 48,32 24,46" Play-1-Pressed-icon.png
$C -fill '#c02020' -stroke '#601010' -strokewidth 2 -draw "circle 32,32 32,4" \
   -fill white -stroke none -draw "rectangle 21,21 43,43" test.png
$C -fill '#f4f4f4' -stroke '#303030' -strokewidth 3 -draw "circle 32,32 32,4" \
   -stroke '#303030' -strokewidth 2 -draw "line 32,6 32,12" -draw "line 58,32 52,32" -draw "line 32,58 32,52" \
   -draw "line 6,32 12,32" -stroke '#d02020' -strokewidth 4 -draw "line 32,32 50,20" limb2.png
$C -fill '#707070' -stroke '#303030' -strokewidth 2 -draw "circle 32,32 32,8" \
   -stroke '#707070' -strokewidth 8 -draw "line 32,2 32,62" -draw "line 2,32 62,32" -draw "line 11,11 53,53" \
   -draw "line 11,53 53,11" -fill '#f0f0f0' -stroke '#303030' -strokewidth 2 -draw "circle 32,32 32,22" settings.png
