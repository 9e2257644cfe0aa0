#!/usr/bin/env bash
# The output writers against the reference tools, on the W4 canvas (a full-size photo with a
# bordered frame and a logo, rendered once beforehand and not timed): each of our encodes
# (`ornalume-cli convert canvas.png OUT`) beside its tool at the same settings, each pair in one
# hyperfine run so that the ratios hold on a busy machine. Both sides read the same PNG first.
#   PNG  level 6, adaptive filters  against ImageMagick's PNG writer (-quality 65: level 6, adaptive)
#   WebP quality 90, method 4, two threads        against cwebp -q 90 -mt
#   WebP lossless                                  against cwebp -lossless -q 75 -mt
#   AVIF quality 60 (quantizer 25), speed 8, 4:2:0 against avifenc -c aom -s 8 -j 2 --min 25 --max 25
#   JPEG XL quality 90 (distance 1), effort 3      against cjxl -d 1 -e 3 --num_threads 2
#   JPEG XL lossless, effort 3                     against cjxl -d 0 -e 3 --num_threads 2
#
# usage: bench/encode_bench.sh PHOTO [BIN_DIR] [RUNS]
#   PHOTO a large JPEG photo (for instance one of make-photos.sh's 24mp folder)
set -euo pipefail
photo=${1:?usage: encode_bench.sh PHOTO [BIN_DIR] [RUNS]}
bin=${2:-build/release/bin}
runs=${3:-3}
((runs >= 2)) || runs=2
for tool in hyperfine cwebp avifenc cjxl /usr/bin/convert python3; do
  command -v "$tool" >/dev/null || { echo "missing: $tool (webp, libavif-bin, libjxl-tools, imagemagick)"; exit 2; }
done
cli=$(realpath "$bin/ornalume-cli")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config"

# The library: one bordered frame of 40-pixel pieces and one logo with alpha (as pipeline_bench.sh).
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
canvas="$work/canvas.png"
"$cli" render "$photo" -o "$canvas" --library "$work/lib" --frame 1 --logo 1 --pos 7 --on-border >/dev/null
size=$(python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); print("%dx%d" % struct.unpack(">II", d[16:24]))' "$canvas")

o="$work/o"
t="$work/t"
names=(PNG WebP "WebP lossless" AVIF "JPEG XL" "JPEG XL lossless")
ours=(
  "$cli convert $canvas $o.png --png-level 6"
  "$cli convert $canvas $o.webp --quality 90"
  "$cli convert $canvas $o-l.webp --lossless"
  "$cli convert $canvas $o.avif --quality 60 --avif-speed 8"
  "$cli convert $canvas $o.jxl --quality 90"
  "$cli convert $canvas $o-l.jxl --lossless"
)
tools=(
  "/usr/bin/convert $canvas -quality 65 $t.png"
  "cwebp -quiet -q 90 -mt $canvas -o $t.webp"
  "cwebp -quiet -lossless -q 75 -mt $canvas -o $t-l.webp"
  "avifenc -c aom -s 8 -j 2 --min 25 --max 25 -y 420 $canvas $t.avif"
  "cjxl $canvas $t.jxl -d 1 -e 3 --num_threads 2"
  "cjxl $canvas $t-l.jxl -d 0 -e 3 --num_threads 2"
)
for i in "${!names[@]}"; do
  hyperfine -N -w 1 -r "$runs" --export-json "$work/h$i.json" "${ours[$i]}" "${tools[$i]}" >/dev/null 2>&1
done

printf 'W4 canvas %s from %s; %s runs each\n' "$size" "$(basename "$photo")" "$runs"
python3 - "$work" "$o" "$t" "${names[@]}" <<'PY'
import json, os, sys
work, ours_prefix, tool_prefix, names = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
results = []
for i in range(len(names)):
    results += json.load(open("%s/h%d.json" % (work, i)))["results"]
files = [(".png", ".png"), (".webp", ".webp"), ("-l.webp", "-l.webp"), (".avif", ".avif"), (".jxl", ".jxl"),
         ("-l.jxl", "-l.jxl")]
# Wall time decides; the processor time (user + system, all threads) shows what each costs.
print("%-18s %8s %8s %7s %9s %9s %9s %9s" %
      ("type", "ours s", "tool s", "ratio", "ours cpu", "tool cpu", "ours KB", "tool KB"))
for i, name in enumerate(names):
    ours, tool = results[2 * i], results[2 * i + 1]
    cpu = lambda r: r["user"] + r["system"]
    ours_kb = os.path.getsize(ours_prefix + files[i][0]) // 1024
    tool_kb = os.path.getsize(tool_prefix + files[i][1]) // 1024
    print("%-18s %8.2f %8.2f %6.2fx %9.2f %9.2f %9d %9d" % (name, ours["mean"], tool["mean"],
          ours["mean"] / tool["mean"], cpu(ours), cpu(tool), ours_kb, tool_kb))
PY
