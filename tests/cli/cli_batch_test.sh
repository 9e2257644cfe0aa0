#!/usr/bin/env bash
# Drives `ornalume-cli batch` end to end on the sample library: rows and outputs, conflicts with
# numbered names, hand-off input, preconditions and argument errors.
# usage: cli_batch_test.sh BIN_DIR
set -uo pipefail
# shellcheck source=check_lib.sh
source "$(dirname "$0")/check_lib.sh"

ppm() {  # ppm FILE WIDTH HEIGHT
  { printf 'P6\n%d %d\n255\n' "$2" "$3"; head -c $(($2 * $3 * 3)) /dev/zero | tr '\0' '\200'; } > "$1"
}
mkdir -p "$work/photos"
ppm "$work/photos/a.ppm" 300 200
ppm "$work/photos/b.ppm" 160 240
printf 'junk' > "$work/photos/c.ppm"

# Two photos saved with the gold frame (88 x 88 added) and the default logo, one that cannot be
# loaded.
out=$("$cli" batch "$work/photos/a.ppm" "$work/photos/b.ppm" "$work/photos/c.ppm" --out "$work/out" --ext .JPG \
  --frame 2 --append-frame-name --no-keep-size 2>/dev/null)
check "exit with a failed row" 1 $?
check "rows" "{\"row\":1,\"photo\":\"$work/photos/a.ppm\",\"frame\":\"金色边框\",\"result\":\"v\",\"output\":\"$work/out/a_Frame(金色边框).JPG\"}
{\"row\":2,\"photo\":\"$work/photos/b.ppm\",\"frame\":\"金色边框\",\"result\":\"v\",\"output\":\"$work/out/b_Frame(金色边框).JPG\"}
{\"row\":3,\"photo\":\"$work/photos/c.ppm\",\"frame\":\"\",\"result\":\"载入图片失败\",\"reason\":\"图片已损坏或格式不受支持\",\"reason_code\":\"unreadable-picture\"}
{\"done\":2,\"failed\":1}" "$out"
check "output size" '{"type":"jpeg","width":388,"height":288,"bits_per_sample":8,"samples_per_pixel":3}' \
  "$("$cli" probe "$work/out/a_Frame(金色边框).JPG")"

# The same run again without a terminal: numbered names, nothing overwritten.
"$cli" batch "$work/photos/a.ppm" --out "$work/out" --ext .JPG --frame 2 --append-frame-name --no-keep-size \
  >/dev/null
check "numbered name" 1 "$(ls "$work/out" | grep -c '^a_Frame(金色边框)_(001).JPG$')"

# Photos from a hand-off file, written beside them as BMP, resized exactly, no frame.
"$cli" handoff write --file "$work/h.tmp" "$work/photos/a.ppm" "$work/photos/b.ppm" >/dev/null
out=$("$cli" batch --handoff "$work/h.tmp" --beside --ext .bmp --frame 0 --resize 320x240 --aspect exact \
  --allow-enlarge --overwrite yes)
check "hand-off exit" 0 $?
check "hand-off summary" '{"done":2,"failed":0}' "$(printf '%s\n' "$out" | tail -n 1)"
check "exact size" '{"type":"bmp","width":320,"height":240,"bits_per_sample":8,"samples_per_pixel":3}' \
  "$("$cli" probe "$work/photos/b.bmp")"

# Clean-up spares the listed photos even when they have the output type.
cp "$work/photos/b.bmp" "$work/photos/old.bmp"
"$cli" batch "$work/photos/a.bmp" --out "$work/photos" --ext .BMP --frame 0 --clean --overwrite no >/dev/null
check "listed photo spared" yes "$([ -f "$work/photos/a.bmp" ] && echo yes)"
check "old output removed" no "$([ -f "$work/photos/old.bmp" ] && echo yes || echo no)"

# Beside the photos in their own type the output name is the photo itself: "--overwrite yes" never
# replaces it, the output takes a numbered name and the row says so.
cp "$work/photos/a.bmp" "$work/photos/orig.bmp"
before=$(md5sum < "$work/photos/orig.bmp")
out=$("$cli" batch "$work/photos/orig.bmp" "$work/photos/missing.bmp" --beside --ext .bmp --frame 2 --overwrite yes)
check "original kept" "$before" "$(md5sum < "$work/photos/orig.bmp")"
check "original's row" "{\"row\":1,\"photo\":\"$work/photos/orig.bmp\",\"frame\":\"金色边框\",\"result\":\"v\",\"output\":\"$work/photos/orig_(001).bmp\",\"note\":\"原照片已保留, 输出另存为新文件名\"}
{\"row\":2,\"photo\":\"$work/photos/missing.bmp\",\"frame\":\"\",\"result\":\"载入图片失败\",\"reason\":\"文件不存在\",\"reason_code\":\"missing-file\"}
{\"done\":1,\"failed\":1}" "$out"

# With --trash an old output goes to the user's wastebasket, through a helper module beside the
# program; without that module it stays where it is and the run goes on.
export XDG_DATA_HOME="$work/data"
cp "$work/photos/a.bmp" "$work/photos/older.bmp"
"$cli" batch "$work/photos/a.bmp" --out "$work/photos" --ext .BMP --frame 0 --clean --trash --overwrite yes >/dev/null
check "trash run exit" 0 $?
check "old output in the wastebasket" yes "$([ -f "$work/data/Trash/files/older.bmp" ] && echo yes)"
check "old output moved, not copied" no "$([ -f "$work/photos/older.bmp" ] && echo yes || echo no)"
mkdir "$work/alone"
cp "$cli" "$work/alone/"
cp "$work/photos/a.bmp" "$work/photos/kept.bmp"
out=$("$work/alone/ornalume-cli" batch "$work/photos/a.bmp" --library "$1" --out "$work/photos" --ext .BMP --frame 0 \
  --clean --trash --overwrite yes)
check "trash run without the helper exit" 0 $?
check "trash run without the helper summary" '{"done":1,"failed":0}' "$(printf '%s\n' "$out" | tail -n 1)"
check "without the helper the old output stays" yes "$([ -f "$work/photos/kept.bmp" ] && echo yes)"
check "without the helper nothing in the wastebasket" no "$([ -e "$work/data/Trash/files/kept.bmp" ] && echo yes || echo no)"
unset XDG_DATA_HOME

# A phone photo stored on its side (EXIF Orientation 6) comes out upright unless told otherwise.
"$cli" convert "$work/photos/a.ppm" "$work/flat.jpg" >/dev/null
{ head -c 2 "$work/flat.jpg"
  printf '\xff\xe1\x00\x22Exif\x00\x00MM\x00\x2a\x00\x00\x00\x08\x00\x01\x01\x12\x00\x03\x00\x00\x00\x01\x00\x06\x00\x00\x00\x00\x00\x00'
  tail -c +3 "$work/flat.jpg"; } > "$work/phone.jpg"
size() { "$cli" probe "$1" | sed 's/.*"width":\([0-9]*\),"height":\([0-9]*\).*/\1x\2/'; }
flat=$(size "$work/flat.jpg")
"$cli" batch "$work/phone.jpg" --out "$work/up" --ext .BMP --frame 0 --overwrite yes --logo-scale 10 >/dev/null
check "upright output" "${flat#*x}x${flat%x*}" "$(size "$work/up/phone.BMP")"
"$cli" batch "$work/phone.jpg" --out "$work/up" --ext .BMP --frame 0 --overwrite yes --no-auto-orient >/dev/null
check "output as stored" "$flat" "$(size "$work/up/phone.BMP")"

# The shared types: each output carries its extension; the lossless ones hold the BMP output's
# pixels; the clean-up of a type takes that type's files only.
"$cli" batch "$work/photos/a.ppm" --out "$work/types" --ext .BMP --frame 2 --no-keep-size --overwrite yes >/dev/null
"$cli" convert "$work/types/a.BMP" "$work/types/ref.bmp" >/dev/null
for out in ".PNG --png-level 1" ".tif" ".webp --lossless" ".jxl --lossless"; do
  set -- $out
  line=$("$cli" batch "$work/photos/a.ppm" --out "$work/types" --ext "$@" --frame 2 --no-keep-size --overwrite yes | head -n 1)
  check "$out output" "{\"row\":1,\"photo\":\"$work/photos/a.ppm\",\"frame\":\"金色边框\",\"result\":\"v\",\"output\":\"$work/types/a$1\"}" "$line"
  if [ "$1" != .jxl ]; then
    "$cli" convert "$work/types/a$1" "$work/types/back.bmp" >/dev/null
    check "$out holds the pixels" same "$(cmp -s "$work/types/ref.bmp" "$work/types/back.bmp" && echo same)"
  fi
done
touch "$work/types/old.png" "$work/types/old.jpg"
"$cli" batch "$work/photos/a.ppm" --out "$work/types" --ext .png --frame 2 --no-keep-size --clean --overwrite yes >/dev/null
check "PNG clean-up" "a.BMP a.jxl a.png a.tif a.webp old.jpg ref.bmp" "$(ls "$work/types" | grep -v back | tr '\n' ' ' | sed 's/ $//')"
# A size limit on a lossless output is refused; options for another type too.
for bad in "--ext .PNG --max-size 10" "--ext .webp --lossless --max-size 10" "--ext .JPG --png-level 3" \
    "--ext .webp --lossless --no-lossless" "--ext .JPG --max-size 0" "--ext .BMP --avif-speed 5"; do
  # shellcheck disable=SC2086
  msg=$("$cli" batch "$work/photos/a.ppm" --out "$work/types" $bad 2>&1 >/dev/null)
  check "refused: $bad" 2 $?
  check "one line for: $bad" 1 "$(printf '%s\n' "$msg" | wc -l)"
done

# Preconditions and wrong arguments exit 2 with a message.
mkdir -p "$work/empty/Skin"
msg=$("$cli" batch "$work/photos/a.ppm" --library "$work/empty" --out "$work/out" 2>&1 >/dev/null)
check "no frames exit" 2 $?
check "no frames message" "ornalume-cli batch: 无可用的边框效果！" "$msg"
msg=$("$cli" batch --out "$work/out" 2>&1 >/dev/null)
check "no photos message" "ornalume-cli batch: 请先在文件列表中添加你准备处理的文件!" "$msg"
for bad in "--ext .gif" "--resize 10" "--overwrite maybe" "--out x --beside" "--trash" "--clean" "--bogus" \
    "--logo-scale -1" "--logo-scale x" "--auto-orient --no-auto-orient"; do
  # shellcheck disable=SC2086
  "$cli" batch "$work/photos/a.ppm" $bad >/dev/null 2>&1
  check "refused: $bad" 2 $?
done

# The headless front end starts without the window system: no Qt GUI or Widgets library is
# linked (and so none is loaded at start-up). Nor Qt Core: the wastebasket helper that needs it
# is a module loaded on demand.
check "no window libraries" "" "$(ldd "$cli" | grep -o 'libQt6\(Gui\|Widgets\|OpenGL\)[^ ]*' | tr '\n' ' ')"
check "no Qt at all" "" "$(ldd "$cli" | grep -o 'libQt6[^ ]*' | tr '\n' ' ')"
# Nor are the readers and writers that live in modules loaded on demand: libheif and its codecs,
# the metafile libraries, libavif and libjxl.
check "no module libraries" "" \
  "$(ldd "$cli" | grep -o 'lib\(heif\|x265\|de265\|dav1d\|aom\|avif\|jxl\|SvtAv1\|rav1e\|wmf\|rsvg\|emf2svg\|cairo\)[^ ]*' | tr '\n' ' ')"

echo "$((failures == 0 ? 1 : 0)) passed, $failures failed"
[ "$failures" -eq 0 ]
