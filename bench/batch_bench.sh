#!/usr/bin/env bash
# End-to-end speed and memory of a batch run over large photos, next to what libjpeg's own tools
# need for the same photos (djpeg | cjpeg -optimize, a decode and an encode with no composing).
# Prints seconds per photo, their ratio, and the peak memory of runs over 2 and over N photos
# (the peak must not grow with the number of photos).
# usage: bench/batch_bench.sh [BIN_DIR] [N] [WIDTHxHEIGHT]
set -euo pipefail
bin=${1:-build/release/bin}
count=${2:-6}
size=${3:-6000x4000}
width=${size%x*}
height=${size#*x}
cli="$bin/ornalume-cli"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config"

python3 - "$work/base.ppm" "$width" "$height" <<'PY'
import sys
path, w, h = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
with open(path, "wb") as f:
    f.write(b"P6\n%d %d\n255\n" % (w, h))
    for y in range(h):
        row = bytearray(3 * w)
        g = (y * 255 // h) & 255
        for x in range(0, w, 1):
            row[3 * x] = (x * 255 // w) & 255
            row[3 * x + 1] = g
            row[3 * x + 2] = ((x ^ y) >> 3) & 255
        f.write(row)
PY
"$cli" convert "$work/base.ppm" "$work/base.jpg" --quality 90 >/dev/null
mkdir -p "$work/photos"
for i in $(seq 1 "$count"); do cp "$work/base.jpg" "$work/photos/p$i.jpg"; done


rm -rf "$work/out"
read -r ours_s ours_kb < <(/usr/bin/time -f '%e %M' "$cli" batch "$work"/photos/*.jpg --out "$work/out" --ext .JPG \
  --frame 2 --quality 95 --overwrite yes 2>&1 >/dev/null | tail -n 1)
read -r two_s two_kb < <(/usr/bin/time -f '%e %M' "$cli" batch "$work"/photos/p1.jpg "$work"/photos/p2.jpg \
  --out "$work/out2" --ext .JPG --frame 2 --quality 95 --overwrite yes 2>&1 >/dev/null | tail -n 1)
start=$(date +%s.%N)
for f in "$work"/photos/*.jpg; do djpeg "$f" | cjpeg -optimize -quality 95 > "$work/ref.jpg"; done
end=$(date +%s.%N)
ref_s=$(echo "$end - $start" | bc -l)

printf 'photos: %d x %s\n' "$count" "$size"
printf 'ornalume-cli batch: %.3f s per photo, peak %d MB (2 photos: %d MB)\n' \
  "$(echo "$ours_s / $count" | bc -l)" $((ours_kb / 1024)) $((two_kb / 1024))
printf 'djpeg | cjpeg -optimize: %.3f s per photo\n' "$(echo "$ref_s / $count" | bc -l)"
printf 'ratio (ours / libjpeg tools): %.2f\n' "$(echo "$ours_s / $ref_s" | bc -l)"
