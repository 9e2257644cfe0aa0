#!/usr/bin/env bash
# A canvas frame with a caption band against a bordered frame, on the same photos, in the same
# hyperfine runs, so the ratio holds on a busy machine even when the absolute times drift.
#
# Bordered: 40-pixel pieces (ExtraSpace 80 80), as in pipeline_bench.sh. Canvas: a white camera-data
# band 10.5 % of the short side below the photo, two lines of text on each side filled from the
# photo's camera data, the maker's badge in the middle. Both with a logo bottom right, JPEG 95.
# The photos are copied and given camera data with exiftool, so the band has text to draw.
#   W1: resized to 1600 wide (Lanczos-3)      W4: full size
# Rows: one batch process per photo (geometric mean of the ratios) and one process for all photos.
#
# usage: bench/canvas_bench.sh PHOTO_DIR [BIN_DIR] [RUNS]
set -euo pipefail
photos_dir=${1:?usage: canvas_bench.sh PHOTO_DIR [BIN_DIR] [RUNS]}
bin=${2:-build/release/bin}
runs=${3:-5}
((runs >= 2)) || runs=2
cli=$(realpath "$bin/ornalume-cli")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config"

mkdir -p "$work/photos"
cp "$photos_dir"/*.jpg "$work/photos/"
exiftool -q -overwrite_original -Make=Canon -Model="EOS R5" -LensModel="RF24-70mm F2.8 L IS USM" \
  -FocalLength=35 -FNumber=4 -ExposureTime=1/320 -ISO=100 -DateTimeOriginal="2024:05:01 14:30:00" \
  "$work/photos"/*.jpg
mapfile -t photos < <(ls "$work/photos"/*.jpg)

mkdir -p "$work/lib/Skin" "$work/lib/Logo/makers"
python3 - "$work/lib" <<'PY'
import struct, sys, zlib
lib = sys.argv[1]
w = h = 120
with open(f"{lib}/Skin/frame.ppm", "wb") as f:
    f.write(b"P6\n%d %d\n255\n" % (w, h))
    for y in range(h):
        f.write(bytes(v for x in range(w) for v in ((x * 2) & 255, (y * 2) & 255, ((x ^ y) * 4) & 255)))
with open(f"{lib}/Skin/A_Bordered.INI", "w") as f:
    f.write("[Skin]\nfile=frame.bmp\n")
    for piece in ("upleft", "upmid", "upright", "ctleft", "ctright", "btleft", "btmid", "btright"):
        f.write(f"{piece}=40 40\n")
    f.write("[Make]\npic_drawpt=40 40\nextraspace=80 80\n")
with open(f"{lib}/Skin/B_Canvas.INI", "w") as f:
    f.write("[Info]\ntype=canvas\n[Canvas]\nmargins=0\nbackground=#FFFFFF\n"
            "[Caption]\nheight=10.5\ninset=3.2\nbadge=centre\nbadge_height=4\n"
            "[Left]\nfont=DejaVu Sans\nline1={Model}\nsize1=2.7\nline2={Lens}\nsize2=1.9\n"
            "[Right]\nfont=DejaVu Sans\nline1={FocalLength} {FNumber} {ExposureTime} ISO{ISO}\nsize1=2.7\n"
            "line2={DateTimeOriginal:%Y.%m.%d %H:%M}\nsize2=1.9\n")
def png(lw, lh, pixel):
    raw = b"".join(b"\0" + bytes(v for x in range(lw) for v in pixel(x, y)) for y in range(lh))
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    out = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", lw, lh, 8, 6, 0, 0, 0))
    return out + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")
open(f"{lib}/Logo/Mark.PNG", "wb").write(png(200, 60, lambda x, y: (255, 255, 255, x * 255 // 200)))
open(f"{lib}/Logo/makers/canon.png", "wb").write(png(240, 96, lambda x, y: (40, 40, 40, 255)))
PY
"$cli" convert "$work/lib/Skin/frame.ppm" "$work/lib/Skin/frame.bmp" >/dev/null
"$cli" settings set Logo --dword 1 >/dev/null
"$cli" settings set LogoPos --dword 7 >/dev/null
"$cli" settings set OnPic --dword 0 >/dev/null

common=(--library "$work/lib" --quality 95 --overwrite yes --no-keep-size --out "$work/out" --ext .JPG)
w1_args=(--resize 1600x100000 --aspect width --filter lanczos3 --only-shrink)
w4_args=()

geomean() { python3 -c 'import math,sys; v=[float(x) for x in sys.argv[1:]]; print("%.3f" % math.exp(sum(map(math.log,v))/len(v)))' "$@"; }
means() { python3 -c 'import json,sys; r=json.load(open(sys.argv[1]))["results"]; print(r[0]["mean"], r[1]["mean"])' "$1"; }

row() {
  local name=$1; shift
  local ratios=()
  for p in "${photos[@]}"; do
    hyperfine -N -w 1 -r "$runs" --export-json "$work/h.json" \
      "$cli batch $p --frame 2 ${common[*]} $*" "$cli batch $p --frame 1 ${common[*]} $*" >/dev/null 2>&1
    read -r canvas bordered < <(means "$work/h.json")
    ratios+=("$(echo "$canvas / $bordered" | bc -l)")
  done
  printf '%s per process: canvas %s x bordered\n' "$name" "$(geomean "${ratios[@]}")"
  hyperfine -N -w 1 -r "$runs" --export-json "$work/h.json" \
    "$cli batch ${photos[*]} --frame 2 ${common[*]} $*" "$cli batch ${photos[*]} --frame 1 ${common[*]} $*" \
    >/dev/null 2>&1
  read -r canvas bordered < <(means "$work/h.json")
  printf '%s one process, %d photos: canvas %.2f s, bordered %.2f s, %.3f x\n' "$name" "${#photos[@]}" \
    "$canvas" "$bordered" "$(echo "$canvas / $bordered" | bc -l)"
}

printf 'photos: %d from %s; %s runs each\n' "${#photos[@]}" "$photos_dir" "$runs"
row W1 "${w1_args[@]}"
row W4 "${w4_args[@]}"
