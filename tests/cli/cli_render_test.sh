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
"$cli" render "$work/photo.ppm" -o "$work/x.tif" >/dev/null 2>&1
check "unknown output type" 2 $?
"$cli" render "$work/photo.ppm" -o "$work/x.png" --frame 99 >/dev/null 2>&1
check "frame past the catalogue" 2 $?
"$cli" render "$work/photo.ppm" -o "$work/x.png" --bogus >/dev/null 2>&1
check "unknown option" 2 $?

echo "$((failures == 0 ? 1 : 0)) passed, $failures failed"
[ "$failures" -eq 0 ]
