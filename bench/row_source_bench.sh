#!/usr/bin/env bash
# Peak memory and time of one batch process for a PNG and a TIFF source (made from one photo by
# ImageMagick: PNG, LZW TIFF and uncompressed TIFF), framed (bordered frame of the build's sample
# library, logo on the border) and written 1600 wide and at full size as JPEG, for two builds side
# by side: the row readers feed the composition while the whole-picture road holds the decoded
# photo first.
# usage: bench/row_source_bench.sh PHOTO OLD_BIN_DIR NEW_BIN_DIR [RUNS]
#   *_BIN_DIR hold ornalume-cli with the sample library (Skin/, Logo/) beside it.
set -euo pipefail
photo=${1:?usage: row_source_bench.sh PHOTO OLD_BIN_DIR NEW_BIN_DIR [RUNS]}
old=${2:?}
new=${3:?}
runs=${4:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
im=/usr/bin/convert
base=$(basename "$photo" .jpg)
$im "$photo" "$work/$base.png"
$im "$photo" -compress lzw "$work/$base-lzw.tif"
$im "$photo" -compress none "$work/$base.tif"
printf 'source: %s (%s)\n' "$(basename "$photo")" "$(identify -format '%wx%h' "$photo")"

frame_of() {
  "$1/ornalume-cli" frames --library "$1" | grep -n '"Gold.INI"' | head -n 1 | cut -d: -f1
}
# Peak RSS (MB) and the median wall time (s) of RUNS runs.
measure() {
  local bin=$1 source=$2; shift 2
  local cfg="$work/cfg-$(basename "$bin")"
  mkdir -p "$cfg/Velt"
  printf 'REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Velt\\Ornalume]\n"Logo"=dword:00000001\n"LogoPos"=dword:00000007\n"OnPic"=dword:00000000\n' \
    >"$cfg/Velt/Ornalume.reg"
  local times=() peak=0
  for ((i = 0; i < runs; i++)); do
    rm -rf "$work/out" && mkdir -p "$work/out"
    XDG_CONFIG_HOME="$cfg" /usr/bin/time -v -o "$work/time.txt" "$bin/ornalume-cli" batch "$source" \
      --library "$bin" --frame "$(frame_of "$bin")" --quality 95 --overwrite yes --out "$work/out" --ext .JPG \
      "$@" >/dev/null
    local kb wall
    kb=$(awk -F': ' '/Maximum resident/ {print $2}' "$work/time.txt")
    wall=$(awk -F': ' '/Elapsed \(wall/ {print $2}' "$work/time.txt" | awk -F: '{print $(NF-1) * 60 + $NF}')
    times+=("$wall")
    ((kb > peak)) && peak=$kb
  done
  local median
  median=$(printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}')
  printf '%d MB %5.2f s' $((peak / 1024)) "$median"
}

printf '%-26s %-20s %-20s\n' case "old (peak, wall)" "new (peak, wall)"
for source in "$work/$base.png" "$work/$base-lzw.tif" "$work/$base.tif"; do
  for size in w1600 full; do
    if [ $size = w1600 ]; then
      args=(--resize 1600x100000 --aspect width --filter lanczos3 --only-shrink --no-keep-size)
    else
      args=(--no-keep-size)
    fi
    printf '%-26s %-20s %-20s\n' "$(basename "$source") $size" "$(measure "$old" "$source" "${args[@]}")" \
      "$(measure "$new" "$source" "${args[@]}")"
  done
done
