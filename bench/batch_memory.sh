#!/usr/bin/env bash
# Peak memory (maximum resident set, from /usr/bin/time -v) of batch runs: few against many small
# photos and few against many large ones (the peak must not grow with the count), one photo of
# 100 megapixels, and one whose header claims more pixels than the program holds (refused before
# any pixel memory is taken).
# usage: bench/batch_memory.sh [BIN_DIR] [SMALL_COUNT] [LARGE_COUNT] [LARGE_WxH]
set -euo pipefail
bin=${1:-build/release/bin}
small_count=${2:-1000}
large_count=${3:-50}
large=${4:-4000x3000}
cli="$bin/ornalume-cli"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config"

photo() {  # photo OUT.jpg WIDTH HEIGHT
  python3 - "$work/p.ppm" "$2" "$3" <<'PY'
import sys
path, w, h = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
row = bytes((x * 7 + (x >> 4)) & 255 for x in range(3 * w))
with open(path, "wb") as f:
    f.write(b"P6\n%d %d\n255\n" % (w, h))
    for y in range(h):
        f.write(row[y % 97:] + row[:y % 97])
PY
  "$cli" convert "$work/p.ppm" "$1" --quality 90 >/dev/null
  rm -f "$work/p.ppm"
}

peak() {  # peak LABEL PHOTO... : runs a batch, prints the peak in MiB and the run's summary line
  local label=$1
  shift
  rm -rf "$work/out"
  local summary
  summary=$(/usr/bin/time -v -o "$work/time" "$cli" batch "$@" --out "$work/out" --ext .JPG --frame 1 \
    --overwrite yes 2>/dev/null | tail -n 1) || true
  local kb
  kb=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$work/time")
  printf '%-32s peak %6d MiB  %s\n' "$label" $((kb / 1024)) "$summary"
}

mkdir -p "$work/small" "$work/large"
photo "$work/small/base.jpg" 640 480
for i in $(seq 1 "$small_count"); do cp "$work/small/base.jpg" "$work/small/s$i.jpg"; done
rm "$work/small/base.jpg"
photo "$work/large/base.jpg" "${large%x*}" "${large#*x}"
for i in $(seq 1 "$large_count"); do cp "$work/large/base.jpg" "$work/large/l$i.jpg"; done
rm "$work/large/base.jpg"

peak "10 small (640x480)" $(ls "$work"/small/*.jpg | head -n 10)
peak "$small_count small (640x480)" "$work"/small/*.jpg
peak "2 large ($large)" $(ls "$work"/large/*.jpg | head -n 2)
peak "$large_count large ($large)" "$work"/large/*.jpg
rm -rf "$work/small" "$work/large"

photo "$work/huge.jpg" 10000 10000
peak "1 photo of 100 MP (10000x10000)" "$work/huge.jpg"
printf 'P6\n20000 20000\n255\n' > "$work/over.ppm"
head -c 1000000 /dev/zero >> "$work/over.ppm"
peak "1 over the limit (20000x20000)" "$work/over.ppm"
