#!/usr/bin/env bash
# Byte-compares the batch outputs of two builds of ornalume-cli over a table of cases: upright and
# turned photos, shrunk and full size, bordered and overlay frames, the logo on the photo and on the
# border, JPEG and BMP. A change that is not meant to change outputs must print "same" on every row.
# usage: compare_outputs.sh OLD_BIN_DIR NEW_BIN_DIR PHOTO_DIR [WORK_DIR]
#   *_BIN_DIR hold ornalume-cli with the sample library (Skin/, Logo/) beside it.
set -euo pipefail
old=${1:?usage: compare_outputs.sh OLD_BIN_DIR NEW_BIN_DIR PHOTO_DIR [WORK_DIR]}
new=${2:?}
photos=${3:?}
work=${4:-$(mktemp -d)}
mkdir -p "$work"

# Turned copies of the first photo, as cameras and phones store them.
first=$(ls "$photos"/*.jpg | head -n 1)
turned=()
for o in 3 6 8; do
  cp "$first" "$work/turned$o.jpg"
  exiftool -q -overwrite_original -n -Orientation=$o "$work/turned$o.jpg"
  turned+=("$work/turned$o.jpg")
done

frame_of() {  # BIN DEF: the catalogue number of a frame definition in that build's own library
  "$1/ornalume-cli" frames --library "$1" | grep -n "\"$2\"" | head -n 1 | cut -d: -f1
}

# name | settings (logo, on photo, scale) | batch options; GOLD, FILM and SOFT stand for the frame's
# number in each build's own library, which may list other frames.
cases=(
  "jpeg-shrink-gold|1 7 1 0|--frame GOLD --resize 1600x1200 --ext .JPG"
  "jpeg-full-gold|1 7 1 0|--frame GOLD --ext .JPG"
  "bmp-shrink-gold|1 7 1 0|--frame GOLD --resize 1600x1200 --ext .BMP"
  "jpeg-shrink-filmstrip|2 1 1 0|--frame FILM --resize 1600x1200 --ext .JPG"
  "jpeg-full-softedge|1 7 1 0|--frame SOFT --ext .JPG"
  "jpeg-shrink-none|1 7 1 0|--frame 0 --resize 1600x1200 --ext .JPG"
  "jpeg-shrink-border-logo|2 3 0 10|--frame GOLD --resize 1600x1200 --ext .JPG"
  "jpeg-no-resize-scaled-logo|1 8 1 15|--frame GOLD --no-keep-size --ext .JPG"
  "bmp-no-resize-border-logo|2 6 0 5|--frame GOLD --no-keep-size --ext .BMP"
  "jpeg-no-resize-filmstrip|1 7 1 0|--frame FILM --no-keep-size --ext .JPG"
  "jpeg-no-resize-none|1 7 1 0|--frame 0 --no-keep-size --ext .JPG"
)

printf '%-28s %-14s %s\n' case photo result
status=0
for c in "${cases[@]}"; do
  IFS='|' read -r name settings options <<<"$c"
  read -r logo pos onpic scale <<<"$settings"
  for photo in "$first" "${turned[@]}"; do
    for side in old new; do
      bin=${!side}
      cfg="$work/$side-config"
      rm -rf "$cfg" "$work/$side-out"
      mkdir -p "$cfg/Velt" "$work/$side-out"
      printf 'REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Velt\\Ornalume]\n"Logo"=dword:%08x\n"LogoPos"=dword:%08x\n"OnPic"=dword:%08x\n"LogoScale"=dword:%08x\n"AutoOrient"=dword:00000001\n' \
        "$logo" "$pos" "$onpic" "$scale" >"$cfg/Velt/Ornalume.reg"
      opts=${options//GOLD/$(frame_of "$bin" Gold.INI)}
      opts=${opts//FILM/$(frame_of "$bin" FilmStrip.INI)}
      opts=${opts//SOFT/$(frame_of "$bin" SoftEdge.INI)}
      # shellcheck disable=SC2086
      XDG_CONFIG_HOME="$cfg" "$bin/ornalume-cli" batch "$photo" --library "$bin" --out "$work/$side-out" \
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
    printf '%-28s %-14s %s\n' "$name" "$(basename "$photo")" "$result"
  done
done
exit $status
