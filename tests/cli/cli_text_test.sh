#!/usr/bin/env bash
# The text watermark and the fixed field texts through `ornalume-cli render` and `batch`: a text
# from the photo's own data equals the same text typed out, --set replaces what the photo says,
# an empty template changes no byte, bad values are refused, and a photo whose metadata cannot be
# read is saved with a note.
# usage: cli_text_test.sh BIN_DIR MAKE_METADATA_SAMPLES
set -uo pipefail
# shellcheck source=check_lib.sh
source "$(dirname "$0")/check_lib.sh"

"$2" "$work" 320 240 || { echo "FAIL no samples"; exit 1; }
render() {  # render NAME PHOTO [OPTION...]: a BMP of the photo with no frame and no logo
  local name=$1 photo=$2
  shift 2
  "$cli" render "$work/$photo" -o "$work/$name.bmp" --frame 0 "$@" >/dev/null
}
same() {  # same NAME A B
  if cmp -s "$work/$2.bmp" "$work/$3.bmp"; then :; else echo "FAIL $1: $2 and $3 differ"; failures=$((failures + 1)); fi
}
differ() {  # differ NAME A B
  if cmp -s "$work/$2.bmp" "$work/$3.bmp"; then echo "FAIL $1: $2 and $3 are the same"; failures=$((failures + 1)); fi
}

render plain camera.jpg
render empty camera.jpg --text ""
same "an empty template draws nothing" plain empty
for photo in camera.jpg camera.tif camera.png camera.webp camera.heic; do
  render "fields-${photo#*.}" "$photo" --text "{Model} · {FNumber} {ExposureTime} ISO{ISO}" --text-pos 6
  render "typed-${photo#*.}" "$photo" --text "Canon EOS R5 · f/2.8 1/250s ISO200" --text-pos 6
  same "the $photo's own data" "fields-${photo#*.}" "typed-${photo#*.}"
done
differ "the text is drawn" plain fields-jpg
render set camera.jpg --text "{Model} [{Lens}]" --set Model=Zenit-E --set "lensmodel=Helios 44-2" --text-pos 0
render typed-set camera.jpg --text "Zenit-E Helios 44-2" --text-pos 0
same "--set replaces what the photo says" set typed-set
render tiled camera.jpg --text "© {Artist}" --text-pos tile --text-size 5 --text-colour '#FF8000' \
  --text-opacity 40 --text-bold --no-text-shadow
render tiled-typed camera.jpg --text "© Li Wei" --text-pos tile --text-size 5 --text-colour '#ff8000' \
  --text-opacity 40 --text-bold --no-text-shadow
same "tiled" tiled tiled-typed
differ "tiled is not placed" tiled fields-jpg

# The stored text is used unless an option says otherwise.
"$cli" settings set TextTemplate --text "{Model} · {FNumber} {ExposureTime} ISO{ISO}" >/dev/null
"$cli" settings set TextPos --dword 6 >/dev/null
render stored camera.jpg
same "the stored text" stored fields-jpg
render stored-off camera.jpg --text ""
same "--text \"\" over the store" stored-off plain
"$cli" settings set TextTemplate --text "" >/dev/null

for bad in "--text-pos 9" "--text-pos middle" "--text-size 0.1" "--text-size 51" "--text-colour red" \
  "--text-colour #12345" "--text-opacity 101" "--set Shutter=1/8" "--set Lens" "--text-bold --no-text-bold"; do
  # shellcheck disable=SC2086
  "$cli" render "$work/camera.jpg" -o "$work/x.bmp" --frame 0 --text x $bad >/dev/null 2>"$work/err"
  check "refused: $bad" 2 $?
  [ -s "$work/err" ] || { echo "FAIL no message for $bad"; failures=$((failures + 1)); }
done

# A photo whose EXIF header is broken is saved all the same, with a note in its row; a photo
# without any metadata has none.
"$cli" convert "$work/plain.jpg" "$work/flat.jpg" >/dev/null
{ head -c 2 "$work/flat.jpg"; printf '\xff\xe1\x00\x10Exif\x00\x00MM\x00\x2a\xff\xff\xff\x00'
  tail -c +3 "$work/flat.jpg"; } > "$work/badexif.jpg"
out=$("$cli" batch "$work/badexif.jpg" "$work/plain.jpg" --frame 0 --out "$work/out" --text "{FileName} {Model}" \
  --overwrite yes)
check "saved with a note" '"result":"v","output":"'"$work"'/out/badexif.BMP","note":"拍摄信息无法读取"}' \
  "$(echo "$out" | sed -n 1p | sed 's/.*"frame":"(无)",//')"
check "no note without metadata" '"result":"v","output":"'"$work"'/out/plain.BMP"}' \
  "$(echo "$out" | sed -n 2p | sed 's/.*"frame":"(无)",//')"

[ "$failures" -eq 0 ] || exit 1
echo "all text checks passed"
