#!/usr/bin/env bash
# Byte-compares the batch outputs of two builds of ornalume-cli for PNG, TIFF and WebP sources made
# from one benchmark photo (8- and 16-bit, palette and grey PNG, striped, tiled and camera-turned
# TIFF, lossy and lossless WebP) over a table of cases: shrunk and full size, bordered, overlay and
# canvas frames and none, JPEG and PNG outputs. A change not meant to change outputs must print
# "same" on every row.
# usage: compare_row_sources.sh OLD_BIN_DIR NEW_BIN_DIR PHOTO [WORK_DIR]
#   *_BIN_DIR hold ornalume-cli with the sample library (Skin/, Logo/) beside it.
set -euo pipefail
old=${1:?usage: compare_row_sources.sh OLD_BIN_DIR NEW_BIN_DIR PHOTO [WORK_DIR]}
new=${2:?}
photo=${3:?}
work=${4:-$(mktemp -d)}
im=/usr/bin/convert
mkdir -p "$work/src"

src=$work/src
[ -f "$src/rgb8.png" ] || {
  $im "$photo" "$src/rgb8.png"
  $im "$photo" -depth 16 "$src/rgb16.png"
  $im "$photo" -colors 200 "PNG8:$src/palette.png"
  $im "$photo" -colorspace Gray "$src/grey.png"
  $im "$photo" -compress lzw "$src/striped.tif"
  $im "$photo" -compress lzw -define tiff:tile-geometry=256x256 "$src/tiled.tif"
  for o in 3 6; do
    cp "$src/striped.tif" "$src/turned$o.tif"
    exiftool -q -overwrite_original -n -Orientation=$o "$src/turned$o.tif"
  done
  cwebp -quiet -q 85 "$src/rgb8.png" -o "$src/lossy.webp"
  cwebp -quiet -lossless -z 1 "$src/rgb8.png" -o "$src/lossless.webp"
}

frame_of() {  # BIN DEF: the catalogue number of a frame definition in that build's own library
  "$1/ornalume-cli" frames --library "$1" | grep -n "\"$2\"" | head -n 1 | cut -d: -f1
}

# name | batch options; GOLD, FILM and INFO stand for the frame's number in each build's library.
cases=(
  "shrink-gold-jpg|--frame GOLD --resize 1600x1200 --ext .JPG"
  "full-gold-jpg|--frame GOLD --no-keep-size --ext .JPG"
  "shrink-overlay-jpg|--frame FILM --resize 1600x1200 --ext .JPG"
  "full-overlay-png|--frame FILM --no-keep-size --ext .PNG"
  "shrink-none-png|--frame 0 --resize 1600x1200 --ext .PNG"
  "full-none-jpg|--frame 0 --no-keep-size --ext .JPG"
  "shrink-canvas-jpg|--frame INFO --resize 1600x1200 --ext .JPG"
)

printf '%-20s %-14s %s\n' case source result
status=0
for c in "${cases[@]}"; do
  IFS='|' read -r name options <<<"$c"
  for source in "$src"/*; do
    for side in old new; do
      bin=${!side}
      cfg="$work/$side-config"
      rm -rf "$cfg" "$work/$side-out"
      mkdir -p "$cfg/Velt" "$work/$side-out"
      printf 'REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Velt\\Ornalume]\n"Logo"=dword:00000001\n"LogoPos"=dword:00000007\n"OnPic"=dword:00000001\n"AutoOrient"=dword:00000001\n' \
        >"$cfg/Velt/Ornalume.reg"
      opts=${options//GOLD/$(frame_of "$bin" Gold.INI)}
      opts=${opts//FILM/$(frame_of "$bin" FilmStrip.INI)}
      opts=${opts//INFO/$(frame_of "$bin" InfoBand.INI)}
      # shellcheck disable=SC2086
      XDG_CONFIG_HOME="$cfg" "$bin/ornalume-cli" batch "$source" --library "$bin" --out "$work/$side-out" \
        --overwrite no $opts >/dev/null 2>&1 || true
    done
    a=$(ls "$work/old-out" | head -n 1)
    b=$(ls "$work/new-out" | head -n 1)
    if [ -n "$a" ] && [ -n "$b" ] && cmp -s "$work/old-out/$a" "$work/new-out/$b"; then
      result=same
    else
      result="DIFFERENT ($a / $b)"
      status=1
    fi
    printf '%-20s %-14s %s\n' "$name" "$(basename "$source")" "$result"
  done
done
exit $status
