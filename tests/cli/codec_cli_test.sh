#!/usr/bin/env bash
# ornalume-cli probe and convert: output shape, exit codes and one-line errors.
set -u
cli=$1
samples=${2:-}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
failures=0
check() {  # description, then a command that must succeed
  local what=$1
  shift
  if ! "$@"; then
    echo "FAILED: $what"
    failures=$((failures + 1))
  fi
}

printf 'P6\n3 2\n255\n%s' "$(printf '\\%03o' $(seq 10 27))" >"$dir/in.ppm"
printf 'not a picture' >"$dir/junk.jpg"

out=$("$cli" probe "$dir/in.ppm")
check "probe prints the header as JSON" \
  test "$out" = '{"type":"pnm","width":3,"height":2,"bits_per_sample":8,"samples_per_pixel":3}'

"$cli" probe "$dir/junk.jpg" >"$dir/stdout" 2>"$dir/stderr"
check "probe of an unknown file exits 1" test $? -eq 1
check "probe of an unknown file prints nothing on stdout" test ! -s "$dir/stdout"
check "probe of an unknown file prints one line on stderr" test "$(wc -l <"$dir/stderr")" -eq 1

for ext in png bmp jpg; do
  "$cli" convert "$dir/in.ppm" "$dir/out.$ext" --quality 90 >/dev/null
  check "convert to .$ext exits 0" test $? -eq 0
done
check "the .png is a 24-bit PNG" \
  test "$("$cli" probe "$dir/out.png")" = '{"type":"png","width":3,"height":2,"bits_per_sample":8,"samples_per_pixel":3}'
check "the .bmp is a 24-bit BMP" \
  test "$("$cli" probe "$dir/out.bmp")" = '{"type":"bmp","width":3,"height":2,"bits_per_sample":8,"samples_per_pixel":3}'
check "the .jpg is a colour JPEG" \
  test "$("$cli" probe "$dir/out.jpg")" = '{"type":"jpeg","width":3,"height":2,"bits_per_sample":8,"samples_per_pixel":3}'

# The shared types: each is written, the lossless ones read back to the same pixels.
"$cli" convert "$dir/in.ppm" "$dir/ref.bmp" >/dev/null
for out in "x.webp --lossless" "x.tif" "x9.png --png-level 9" "x0.png --png-level 0"; do
  set -- $out
  "$cli" convert "$dir/in.ppm" "$dir/$1" "${@:2}" >/dev/null
  check "convert to $out exits 0" test $? -eq 0
  "$cli" convert "$dir/$1" "$dir/back.bmp" >/dev/null
  check "$out reads back exactly" cmp -s "$dir/ref.bmp" "$dir/back.bmp"
done
check "the .tif is a TIFF" test "$("$cli" probe "$dir/x.tif" | cut -c1-14)" = '{"type":"tiff"'
for out in "y.webp --quality 50" "y.avif --avif-speed 10" "y.jxl" "y.jxl --lossless"; do
  set -- $out
  "$cli" convert "$dir/in.ppm" "$dir/$1" "${@:2}" >/dev/null
  check "convert to $out exits 0" test $? -eq 0
  check "$out is not empty" test -s "$dir/$1"
done
for bad in "z.jpg --lossless" "z.webp --png-level 3" "z.png --avif-speed 3" "z.avif --avif-speed 11" \
  "z.png --png-level 10" "z.webp --quality 0"; do
  set -- $bad
  "$cli" convert "$dir/in.ppm" "$dir/$1" "${@:2}" >"$dir/stdout" 2>"$dir/stderr"
  check "convert $bad is a usage error" test $? -eq 2
  check "convert $bad writes nothing" test ! -e "$dir/$1"
  check "convert $bad says why on one line" test "$(wc -l <"$dir/stderr")" -eq 1
done

"$cli" convert "$dir/junk.jpg" "$dir/never.png" >"$dir/stdout" 2>"$dir/stderr"
check "convert of an undecodable input exits 1" test $? -eq 1
check "convert of an undecodable input writes nothing" test ! -e "$dir/never.png"
check "convert of an undecodable input prints one line on stderr" test "$(wc -l <"$dir/stderr")" -eq 1

"$cli" convert "$dir/in.ppm" "$dir/x.png" --scale 3 2>/dev/null
check "a bad scale is a usage error" test $? -eq 2
"$cli" convert "$dir/in.ppm" "$dir/x.gif" 2>/dev/null
check "an unwritable output type is a usage error" test $? -eq 2

# The phone photo types and enhanced metafiles: probe reports them as shown, convert writes them.
if [ -n "$samples" ]; then
  "$samples" "$dir"
  check "the sample maker writes HEIC and WebP pictures" test $? -eq 0
  check "probe of a HEIC photo" \
    test "$("$cli" probe "$dir/photo.heic")" = '{"type":"heif","width":48,"height":32,"bits_per_sample":8,"samples_per_pixel":3}'
  check "probe of a HEIC photo turned by its own rotation" \
    test "$("$cli" probe "$dir/turned.heic")" = '{"type":"heif","width":32,"height":48,"bits_per_sample":8,"samples_per_pixel":3}'
  check "probe of a WebP picture" \
    test "$("$cli" probe "$dir/photo.webp")" = '{"type":"webp","width":48,"height":32,"bits_per_sample":8,"samples_per_pixel":3}'
  check "probe of a WebP picture with alpha" \
    test "$("$cli" probe "$dir/lossless_alpha.webp")" = '{"type":"webp","width":48,"height":32,"bits_per_sample":8,"samples_per_pixel":4}'
  for name in photo.heic turned.heic photo.webp lossless_alpha.webp; do
    "$cli" convert "$dir/$name" "$dir/$name.jpg" >/dev/null
    check "convert of $name exits 0" test $? -eq 0
  done
  check "the converted turned HEIC keeps its shown size" \
    test "$("$cli" probe "$dir/turned.heic.jpg")" = '{"type":"jpeg","width":32,"height":48,"bits_per_sample":8,"samples_per_pixel":3}'
fi

# An enhanced metafile of 40 x 30 pixels at 96 dpi with one red rectangle.
python3 - "$dir/box.emf" <<'PY'
import struct, sys
recs = [(39, struct.pack("<IIII", 1, 0, 0xFF, 0)), (37, struct.pack("<I", 1)), (43, struct.pack("<4i", 0, 0, 40, 30))]
body = b"".join(struct.pack("<II", t, 8 + len(p)) + p for t, p in recs) + struct.pack("<IIIII", 14, 20, 0, 16, 20)
head = struct.pack("<II4i4iIIIIHHIIIiiii", 1, 88, 0, 0, 39, 29, 0, 0, 1058, 794, 0x464D4520, 0x10000,
                   88 + len(body), len(recs) + 2, 2, 0, 0, 0, 0, 1920, 1080, 508, 286)
open(sys.argv[1], "wb").write(head + body)
PY
check "probe of an enhanced metafile" \
  test "$("$cli" probe "$dir/box.emf")" = '{"type":"emf","width":40,"height":30,"bits_per_sample":8,"samples_per_pixel":3}'
"$cli" convert "$dir/box.emf" "$dir/box.png" >/dev/null
check "convert of an enhanced metafile exits 0" test $? -eq 0

# Without the metafile renderer beside it the program still starts and reads photos, and a
# metafile fails with a message that names the missing module.
mkdir "$dir/alone"
cp "$cli" "$dir/alone/"
alone="$dir/alone/$(basename "$cli")"
"$alone" convert "$dir/in.ppm" "$dir/alone.png" >/dev/null
check "without the renderer other pictures still convert" test $? -eq 0
"$alone" convert "$dir/box.emf" "$dir/never.png" >"$dir/stdout" 2>"$dir/stderr"
check "without the renderer a metafile exits 1" test $? -eq 1
check "without the renderer the message names the module" grep -q "libornalume_metafile.so" "$dir/stderr"
if [ -n "$samples" ]; then
  # Without the HEIF reader a HEIC photo is still recognised, so the windows can say why it
  # does not open, and opening it fails with a message that names the missing module.
  check "without the HEIF reader probe still recognises a HEIC photo" \
    test "$("$alone" probe "$dir/photo.heic")" = '{"type":"heif","width":0,"height":0,"bits_per_sample":8,"samples_per_pixel":3}'
  "$alone" convert "$dir/photo.heic" "$dir/never.jpg" >"$dir/stdout" 2>"$dir/stderr"
  check "without the HEIF reader a HEIC photo exits 1" test $? -eq 1
  check "without the HEIF reader the message names the module and where it looked" \
    grep -qF "HEIF: the HEIF reader libornalume_heif.so is missing (looked for $dir/alone/libornalume_heif.so" "$dir/stderr"
  check "without the HEIF reader nothing is written" test ! -e "$dir/never.jpg"
fi

exit $((failures > 0))
