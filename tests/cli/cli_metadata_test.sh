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
  -GPSLatitude=48.85 -GPSLatitudeRef=N -GPSLongitude=2.35 -GPSLongitudeRef=E "-XMP-exif:GPSLatitude=48.85 N" \
  -XMP-photoshop:City=Paris \
  -XMP-dc:Title=Bridge -IPTC:City=Paris -IPTC:ObjectName=Bridge "-ThumbnailImage<=$work/thumb.jpg" \
  "$work/photo.jpg" || { echo "FAIL exiftool"; exit 1; }

tags() {  # tags FILE: the tags that matter, one "name=value" a line
  exiftool -s -s -s -f -Make -Orientation -GPSLatitude -XMP-photoshop:City -XMP-dc:Title -IPTC:City \
    -IPTC:ObjectName -ThumbnailLength "$1" |
    paste -d= <(printf '%s\n' Make Orientation GPS XmpCity Title IptcCity ObjectName Thumbnail) -
}

icc_of() {  # icc_of FILE: the colour profile the file gives its pixels, on stdout
  case "$1" in
    # libjxl keeps the profile in the codestream, where exiftool does not look.
    *.JXL) djxl "$1" --orig_icc_out="$work/orig.icc" >/dev/null 2>&1 && cat "$work/orig.icc" ;;
    *) exiftool -b -ICC_Profile "$1" ;;
  esac
}

profile() {  # profile FILE: what the file says its pixels are
  case "$1" in
    # An sRGB profile becomes JPEG XL's own colour encoding for sRGB.
    *.JXL) jxlinfo "$1" | sed -n 's/^Color space: \(.*\), rendering intent.*/\1/p' ;;
    *) exiftool -s -s -s -f -ProfileDescription "$1" ;;
  esac
}

run() {  # run OUT_DIR PHOTO OPTIONS...: the photo through a batch with the gold frame
  local out="$1" photo="$2"
  shift 2
  "$cli" batch "$photo" --out "$out" --frame 2 --no-keep-size --overwrite yes "$@" >/dev/null
}

jxl_srgb="RGB, D65, sRGB primaries, sRGB transfer function"
# type | mode | the tags (GPS, XMP city, IPTC city and object name: "-" where the type or the mode
# has none; the IPTC columns only where the type has a place for IPTC)
while IFS='|' read -r ext mode make orient gps xcity title icity object; do
  name="$ext $mode"
  run "$work/$ext-$mode" "$work/photo.jpg" --ext ".$ext" --metadata "$mode"
  out="$work/$ext-$mode/photo.$ext"
  check "$name: tags" "Make=$make
Orientation=$orient
GPS=$gps
XmpCity=$xcity
Title=$title
IptcCity=$icity
ObjectName=$object
Thumbnail=-" "$(tags "$out")"
  [ "$mode" = keep ] || check "$name: no GPS tag at all" "" "$(exiftool -s -s -s -GPS:all -XMP-exif:all "$out")"
  expected_profile="sRGB built-in"
  [ "$ext" = JXL ] && expected_profile=$jxl_srgb
  check "$name: tagged sRGB" "$expected_profile" "$(profile "$out")"
done <<'TABLE'
JPG|keep|Velt|Horizontal (normal)|48 deg 51' 0.00" N|Paris|Bridge|Paris|Bridge
JPG|no-location|Velt|Horizontal (normal)|-|-|Bridge|-|Bridge
JPG|none|-|-|-|-|-|-|-
PNG|keep|Velt|Horizontal (normal)|48 deg 51' 0.00" N|Paris|Bridge|-|-
PNG|no-location|Velt|Horizontal (normal)|-|-|Bridge|-|-
PNG|none|-|-|-|-|-|-|-
WEBP|keep|Velt|Horizontal (normal)|48 deg 51' 0.00" N|Paris|Bridge|-|-
WEBP|no-location|Velt|Horizontal (normal)|-|-|Bridge|-|-
WEBP|none|-|-|-|-|-|-|-
AVIF|keep|Velt|Horizontal (normal)|48 deg 51' 0.00" N|Paris|Bridge|-|-
AVIF|no-location|Velt|Horizontal (normal)|-|-|Bridge|-|-
AVIF|none|-|-|-|-|-|-|-
TIF|keep|Velt|Horizontal (normal)|48 deg 51' 0.00" N|Paris|Bridge|Paris|Bridge
TIF|no-location|Velt|Horizontal (normal)|-|-|Bridge|-|Bridge
TIF|none|-|Horizontal (normal)|-|-|-|-|-
JXL|keep|Velt|Horizontal (normal)|48 deg 51' 0.00" N|Paris|Bridge|-|-
JXL|no-location|Velt|Horizontal (normal)|-|-|Bridge|-|-
JXL|none|-|-|-|-|-|-|-
TABLE

# The photo's own space kept: every type carries its profile byte for byte, lossy or not.
for ext in JPG PNG WEBP AVIF TIF JXL; do
  run "$work/wide-$ext" "$work/photo.jpg" --ext ".$ext" --metadata none --keep-wide-gamut
  icc_of "$work/wide-$ext/photo.$ext" > "$work/wide-$ext.icc"
  check "$ext: the photo's own profile" same \
    "$(cmp -s "$work/wide-$ext.icc" "$samples/adobe_rgb.icc" && echo same || echo differs)"
done

# render's plain PNG, kept for checking pixels, takes the profile when its pixels need one.
"$cli" render "$work/photo.jpg" -o "$work/render-wide.png" --frame 2 --keep-wide-gamut >/dev/null
check "render: the photo's own profile" "Adobe RGB (1998) test" "$(profile "$work/render-wide.png")"
"$cli" render "$work/photo.jpg" -o "$work/render.png" --frame 2 >/dev/null
check "render: sRGB pixels stay a plain PNG" "-" "$(profile "$work/render.png")"

# A photo without a profile: PNG, AVIF and JPEG XL say sRGB in their own words; JPEG, WebP and
# TIFF leave it untagged, which their readers take as sRGB.
"$cli" convert "$work/photo.ppm" "$work/plain.jpg" >/dev/null
for ext in JPG PNG WEBP AVIF TIF JXL; do
  run "$work/plain-$ext" "$work/plain.jpg" --ext ".$ext"
done
check "PNG: an sRGB chunk" "Perceptual" "$(exiftool -s -s -s -SRGBRendering "$work/plain-PNG/plain.PNG")"
check "AVIF: sRGB code points" "BT.709|sRGB or sYCC" \
  "$(exiftool -s -s -s -ColorPrimaries -TransferCharacteristics "$work/plain-AVIF/plain.AVIF" | paste -sd'|')"
check "JPEG XL: sRGB encoding" "$jxl_srgb" "$(profile "$work/plain-JXL/plain.JXL")"
for ext in JPG WEBP TIF; do
  check "$ext: untagged" "-" "$(profile "$work/plain-$ext/plain.$ext")"
done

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
