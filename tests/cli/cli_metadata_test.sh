#!/usr/bin/env bash
# What `ornalume-cli batch` outputs carry of their photos' metadata and colour, read back with
# exiftool for each --metadata choice and --keep-wide-gamut, and the notes of rows whose file
# held more than one picture.
# usage: cli_metadata_test.sh BIN_DIR
set -uo pipefail
# shellcheck source=check_lib.sh
source "$(dirname "$0")/check_lib.sh"

samples="$work/samples"
mkdir -p "$samples"
"$1/make_phone_samples" "$samples" colour || { echo "FAIL samples"; exit 1; }
"$cli" settings set Logo --dword 0 >/dev/null

# A camera photo in Adobe RGB turned by its orientation, with a place in EXIF, XMP and IPTC and
# an EXIF thumbnail.
printf 'P6\n160 100\n255\n' > "$work/photo.ppm"
head -c $((160 * 100 * 3)) /dev/urandom >> "$work/photo.ppm"
"$cli" convert "$work/photo.ppm" "$work/photo.jpg" >/dev/null
cp "$work/photo.jpg" "$work/thumb.jpg"
exiftool -q -overwrite_original "-icc_profile<=$samples/adobe_rgb.icc" -Make=Velt -Orientation#=6 \
  -GPSLatitude=48.85 -GPSLatitudeRef=N -GPSLongitude=2.35 -GPSLongitudeRef=E -XMP-photoshop:City=Paris \
  -XMP-dc:Title=Bridge -IPTC:City=Paris -IPTC:ObjectName=Bridge "-ThumbnailImage<=$work/thumb.jpg" \
  "$work/photo.jpg" || { echo "FAIL exiftool"; exit 1; }

tags() {  # tags FILE: the tags that matter, one "name=value" a line
  exiftool -s -s -s -f -Make -Orientation -GPSLatitude -XMP-photoshop:City -XMP-dc:Title -IPTC:City \
    -IPTC:ObjectName -ThumbnailLength -ProfileDescription "$1" |
    paste -d= <(printf '%s\n' Make Orientation GPS XmpCity Title IptcCity ObjectName Thumbnail Profile) -
}

run() {  # run OUT_DIR OPTIONS...: the photo through a batch with the gold frame
  local out="$1"
  shift
  "$cli" batch "$work/photo.jpg" --out "$out" --frame 2 --ext .JPG --no-keep-size --overwrite yes "$@" >/dev/null
}

run "$work/keep" --metadata keep
check "keep" "Make=Velt
Orientation=Horizontal (normal)
GPS=48 deg 51' 0.00\" N
XmpCity=Paris
Title=Bridge
IptcCity=Paris
ObjectName=Bridge
Thumbnail=-
Profile=sRGB built-in" "$(tags "$work/keep/photo.JPG")"

run "$work/no-location" --metadata no-location
check "no-location" "Make=Velt
Orientation=Horizontal (normal)
GPS=-
XmpCity=-
Title=Bridge
IptcCity=-
ObjectName=Bridge
Thumbnail=-
Profile=sRGB built-in" "$(tags "$work/no-location/photo.JPG")"
check "no GPS tag at all" "" "$(exiftool -s -s -s -GPS:all "$work/no-location/photo.JPG")"

run "$work/none" --metadata none
check "none: only the profile the pixels need" "Make=-
Orientation=-
GPS=-
XmpCity=-
Title=-
IptcCity=-
ObjectName=-
Thumbnail=-
Profile=sRGB built-in" "$(tags "$work/none/photo.JPG")"

run "$work/wide" --metadata none --keep-wide-gamut
check "the photo's own profile" "Adobe RGB (1998) test" \
  "$(exiftool -s -s -s -ProfileDescription "$work/wide/photo.JPG")"

check "bad --metadata" 2 "$("$cli" batch "$work/photo.jpg" --metadata some >/dev/null 2>&1; echo $?)"

# Files holding pictures besides the main one: decorated from the main one, and said so.
out=$("$cli" batch "$samples/ultra_hdr.jpg" "$samples/two_pictures.heic" "$samples/p3.heic" --out "$work/multi" \
  --frame 2 --ext .JPG --no-keep-size --overwrite yes)
check "notes" '"note":"只输出了主图, 未输出文件中的HDR 增益图"
"note":"只输出了主图, 未输出文件中的附加图片"
-' "$(printf '%s\n' "$out" | head -n 3 | sed -n 's/.*\("note":"[^"]*"\).*/\1/p;/"note"/!s/.*/-/p')"
check "no multi-picture index carried" "" "$(exiftool -s -s -s -MPF:all "$work/multi/ultra_hdr.JPG")"
check "a Display P3 HEIC comes out in sRGB" "sRGB built-in" \
  "$(exiftool -s -s -s -ProfileDescription "$work/multi/p3.JPG")"

[ "$failures" -eq 0 ] && echo "cli_metadata: all checks passed"
exit "$failures"
