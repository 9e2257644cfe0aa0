#!/usr/bin/env bash
# ornalume-cli probe and convert: output shape, exit codes and one-line errors.
set -u
cli=$1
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

"$cli" convert "$dir/junk.jpg" "$dir/never.png" >"$dir/stdout" 2>"$dir/stderr"
check "convert of an undecodable input exits 1" test $? -eq 1
check "convert of an undecodable input writes nothing" test ! -e "$dir/never.png"
check "convert of an undecodable input prints one line on stderr" test "$(wc -l <"$dir/stderr")" -eq 1

"$cli" convert "$dir/in.ppm" "$dir/x.png" --scale 3 2>/dev/null
check "a bad scale is a usage error" test $? -eq 2
"$cli" convert "$dir/in.ppm" "$dir/x.tif" 2>/dev/null
check "an unwritable output type is a usage error" test $? -eq 2

exit $((failures > 0))
