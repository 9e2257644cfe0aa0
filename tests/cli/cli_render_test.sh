#!/usr/bin/env bash
# Drives `ornalume-cli render` end to end on the sample library: canvas sizes by frame, the
# written file, and the exit codes for a photo that cannot be loaded and for wrong arguments.
# usage: cli_render_test.sh BIN_DIR
set -uo pipefail
# shellcheck source=check_lib.sh
source "$(dirname "$0")/check_lib.sh"

# A 300 x 200 photo as a binary PPM, drawn here.
{ printf 'P6\n300 200\n255\n'; head -c $((300 * 200 * 3)) /dev/zero | tr '\0' '\140'; } > "$work/photo.ppm"

# The gold frame adds 88 x 88; the output is written and is a real PNG of that size.
check "gold frame" '{"result":0,"width":388,"height":288,"preview_scale":1}' \
  "$("$cli" render "$work/photo.ppm" -o "$work/out.png" --frame 2 --logo 1 --pos 7)"
check "written" '{"type":"png","width":388,"height":288,"bits_per_sample":8,"samples_per_pixel":3}' \
  "$("$cli" probe "$work/out.png")"

# The canvas samples on a photo without camera data: the band below it (10.5 % of 200 is 21) stays
# empty; 8-pixel margins and a 12-pixel band grown to 4:5; 14-pixel margins grown square.
for case in "3 300 221" "4 316 395" "6 328 328"; do
  set -- $case
  check "canvas frame $1" "{\"result\":0,\"width\":$2,\"height\":$3,\"preview_scale\":1}" \
    "$("$cli" render "$work/photo.ppm" -o "$work/canvas.jpg" --frame "$1" --logo 1)"
done

# A quarter turn swaps the sides; frame -1 is the bare photo.
check "turned bare photo" '{"result":0,"width":200,"height":300,"preview_scale":1}' \
  "$("$cli" render "$work/photo.ppm" --output "$work/out.bmp" --rotate 3)"

# A logo wider than the photo's margin allows: code 10, the file is still written.
{ printf 'P6\n60 40\n255\n'; head -c $((60 * 40 * 3)) /dev/zero; } > "$work/small.ppm"
check "logo too large" '{"result":10,"width":60,"height":40,"preview_scale":1}' \
  "$("$cli" render "$work/small.ppm" -o "$work/small.jpg" --frame 0 --logo 1)"
[ -s "$work/small.jpg" ] || { echo "FAIL small.jpg not written"; failures=$((failures + 1)); }

# An unloadable photo exits 3 with the load's code; wrong arguments exit 2.
printf 'not a picture' > "$work/bad.jpg"
check "bad photo output" '{"load_result":2}' "$("$cli" render "$work/bad.jpg" -o "$work/x.png" --preview 2>/dev/null)"
"$cli" render "$work/bad.jpg" -o "$work/x.png" --preview >/dev/null 2>&1
check "bad photo exit" 3 $?
"$cli" render "$work/photo.ppm" -o "$work/x.png" --pos 8 >/dev/null 2>&1
check "position out of range" 2 $?
"$cli" render "$work/photo.ppm" -o "$work/x.gif" >/dev/null 2>&1
check "unknown output type" 2 $?
"$cli" render "$work/photo.ppm" -o "$work/x.png" --frame 99 >/dev/null 2>&1
check "frame past the catalogue" 2 $?
"$cli" render "$work/photo.ppm" -o "$work/x.png" --bogus >/dev/null 2>&1
check "unknown option" 2 $?

# A phone photo stored on its side: 300 x 200 with an EXIF Orientation of 6 (turn clockwise).
"$cli" convert "$work/photo.ppm" "$work/flat.jpg" >/dev/null
{ head -c 2 "$work/flat.jpg"
  printf '\xff\xe1\x00\x22Exif\x00\x00MM\x00\x2a\x00\x00\x00\x08\x00\x01\x01\x12\x00\x03\x00\x00\x00\x01\x00\x06\x00\x00\x00\x00\x00\x00'
  tail -c +3 "$work/flat.jpg"; } > "$work/phone.jpg"
check "upright by default" '{"result":0,"width":200,"height":300,"preview_scale":1}' \
  "$("$cli" render "$work/phone.jpg" -o "$work/o.bmp")"
check "upright, then turned" '{"result":0,"width":300,"height":200,"preview_scale":1}' \
  "$("$cli" render "$work/phone.jpg" -o "$work/o.bmp" --rotate 1 --preview)"
check "as stored" '{"result":0,"width":300,"height":200,"preview_scale":1}' \
  "$("$cli" render "$work/phone.jpg" -o "$work/o.bmp" --no-auto-orient)"
"$cli" settings set AutoOrient --dword 0 >/dev/null
check "stored setting off" '{"result":0,"width":300,"height":200,"preview_scale":1}' \
  "$("$cli" render "$work/phone.jpg" -o "$work/o.bmp")"
check "option over the store" '{"result":0,"width":200,"height":300,"preview_scale":1}' \
  "$("$cli" render "$work/phone.jpg" -o "$work/o.bmp" --auto-orient)"
"$cli" render "$work/phone.jpg" -o "$work/o.bmp" --auto-orient --no-auto-orient >/dev/null 2>&1
check "orientation options conflict" 2 $?

# A logo scaled past the photo's margin is refused like a large one; out-of-range scales are errors.
check "logo too large when scaled" '{"result":10,"width":300,"height":200,"preview_scale":1}' \
  "$("$cli" render "$work/photo.ppm" -o "$work/o.bmp" --frame 0 --logo 1 --logo-scale 100)"
"$cli" render "$work/photo.ppm" -o "$work/o.bmp" --logo-scale 101 >/dev/null 2>&1
check "logo scale out of range" 2 $?

# The true preview: the run's output (gold frame adding 88 x 88, KeepSize from the store: the photo
# shrinks to 168 x 112, the output is 256 x 200) fitted into a 170 x 120 view (zoom 50).
check "true preview" '{"result":0,"width":128,"height":100,"output_width":256,"output_height":200}' \
  "$("$cli" render "$work/photo.ppm" -o "$work/t.png" --frame 2 --true-preview 170x120)"
"$cli" render "$work/photo.ppm" -o "$work/t.png" --true-preview 170x120 >/dev/null 2>&1
check "true preview needs a frame" 2 $?
"$cli" render "$work/photo.ppm" -o "$work/t.png" --frame 2 --preview --true-preview 170x120 >/dev/null 2>&1
check "two previews" 2 $?

echo "$((failures == 0 ? 1 : 0)) passed, $failures failed"
[ "$failures" -eq 0 ]
