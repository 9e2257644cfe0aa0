#!/usr/bin/env bash
# What the text watermark costs a batch: the same photos through one batch process, without text,
# with a caption placed at the bottom and with a watermark tiled over the whole photo, in the same
# hyperfine call so that the ratios hold on a busy machine. Frame: bordered, 40-pixel pieces; a
# logo on the border; JPEG quality 95; the photos carry no metadata, so the caption is made of the
# file name, the size and fixed field texts (the metadata read is part of the cost all the same).
#   W1: resized to 1600 wide (Lanczos-3)      W4: full size
#
# usage: bench/text_bench.sh PHOTO_DIR [BIN_DIR] [RUNS]
set -euo pipefail
photos_dir=${1:?usage: text_bench.sh PHOTO_DIR [BIN_DIR] [RUNS]}
bin=${2:-build/release/bin}
runs=${3:-5}
((runs >= 2)) || runs=2
cli=$(realpath "$bin/ornalume-cli")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config"
mapfile -t photos < <(ls "$photos_dir"/*.jpg)

mkdir -p "$work/lib/Skin" "$work/lib/Logo"
python3 - "$work/lib" <<'PY'
import struct, sys, zlib
lib = sys.argv[1]
w = h = 120
with open(f"{lib}/Skin/frame.ppm", "wb") as f:
    f.write(b"P6\n%d %d\n255\n" % (w, h))
    for y in range(h):
        f.write(bytes(v for x in range(w) for v in ((x * 2) & 255, (y * 2) & 255, ((x ^ y) * 4) & 255)))
with open(f"{lib}/Skin/Bench.INI", "w") as f:
    f.write("[Skin]\nfile=frame.bmp\n")
    for piece in ("upleft", "upmid", "upright", "ctleft", "ctright", "btleft", "btmid", "btright"):
        f.write(f"{piece}=40 40\n")
    f.write("[Make]\npic_drawpt=40 40\nextraspace=80 80\n")
lw, lh = 200, 60
raw = b"".join(b"\0" + bytes(v for x in range(lw) for v in (255, 255, 255, (x * 255 // lw))) for _ in range(lh))
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", lw, lh, 8, 6, 0, 0, 0))
png += chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")
open(f"{lib}/Logo/Mark.PNG", "wb").write(png)
PY
"$cli" convert "$work/lib/Skin/frame.ppm" "$work/lib/Skin/frame.bmp" >/dev/null
"$cli" settings set Logo --dword 1 >/dev/null
"$cli" settings set LogoPos --dword 7 >/dev/null
"$cli" settings set OnPic --dword 0 >/dev/null

quoted=$(printf "'%s' " "${photos[@]}")
base="'$cli' batch $quoted --out '$work/out' --library '$work/lib' --frame 1 --quality 95 --overwrite yes --no-keep-size"
caption="--text '{Model} · {Lens} · {FileName} {Width}x{Height}' --set Model=X-T5 --set 'Lens=XF35mmF1.4 R' --text-pos 6 --text-size 3"
tiled="--text '© {Artist} {FileName}' --set 'Artist=Li Wei' --text-pos tile --text-size 3 --text-opacity 40"
mkdir -p "$work/out"

for size in W1 W4; do
  resize=""
  [ "$size" = W1 ] && resize="--resize 1600x100000 --aspect width --filter lanczos3 --only-shrink"
  hyperfine --style none --warmup 1 --runs "$runs" --export-json "$work/$size.json" \
    -n "$size none" "$base $resize" -n "$size caption" "$base $resize $caption" \
    -n "$size tiled" "$base $resize $tiled" >/dev/null
  python3 - "$work/$size.json" "$size" "${#photos[@]}" <<'PY'
import json, sys
r = json.load(open(sys.argv[1]))["results"]
none = r[0]["mean"]
cpu0 = r[0]["user"] + r[0]["system"]
# Wall time and the process's own CPU time (user + system): on a shared machine the second moves
# less with what else runs.
for x in r:
    cpu = x["user"] + x["system"]
    print("%-12s wall %6.3f s ± %.3f  %.3f x   cpu %6.3f s  %.3f x   (%.3f s/photo)" % (
        x["command"], x["mean"], x["stddev"], x["mean"] / none, cpu, cpu / cpu0, x["mean"] / int(sys.argv[3])))
PY
done
