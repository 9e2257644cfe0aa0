#!/usr/bin/env bash
# The batch pipeline against the floor of what any tool must do for the same photos: a full
# libjpeg decode (djpeg) plus an optimised 4:2:0 encode (cjpeg) of the framed result, the framed
# result being prepared beforehand and not timed. Each pair runs in the same hyperfine call, so
# the ratios hold on a busy machine even when the absolute times drift.
#
# Frame: bordered, 40-pixel pieces (ExtraSpace 80 80, PicDrawPt 40 40); a logo bottom right on
# the border; JPEG quality 95.
#   W1: resized to 1600 wide (Lanczos-3), framed, logo      W4: full size, framed, logo
# Rows: per process (one batch process per photo, geometric mean of the ratios over the photos,
# peak RSS the largest), one process over all photos, and the preview (render --preview) against
# djpeg -scale 1/8. Then the roads that must cost what the plain one costs, as ratios to it in
# the same hyperfine run: a photo stored turned (EXIF Orientation 6, 8, 3) against the same photo
# stored upright, the photo given quarter turns (rotation 1 to 3, by a job file), and a frame
# drawn at random against a fixed one; and the overlay frames against the bordered one: a tiled
# overlay of the same pieces (its picture with alpha, blended over the canvas) and a stretched
# overlay (a 600 x 400 picture with soft edges, stretched to the canvas and blended over all of
# it), each in a library of its own.
#
# usage: bench/pipeline_bench.sh PHOTO_DIR [BIN_DIR] [RUNS]
#   PHOTO_DIR holds the JPEG photos (for instance the 24mp folder of make-photos.sh's output)
set -euo pipefail
photos_dir=${1:?usage: pipeline_bench.sh PHOTO_DIR [BIN_DIR] [RUNS]}
bin=${2:-build/release/bin}
runs=${3:-5}
((runs >= 2)) || runs=2
cli=$(realpath "$bin/ornalume-cli")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config"
mapfile -t photos < <(ls "$photos_dir"/*.jpg)

# The library: one bordered frame of 40-pixel pieces and one logo with alpha.
mkdir -p "$work/lib/Skin" "$work/lib/Logo"
python3 - "$work/lib" <<'PY'
import os, struct, sys, zlib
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

def rgba_png(w, h, pixel):
    raw = b"".join(b"\0" + bytes(v for x in range(w) for v in pixel(x, y)) for y in range(h))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))
pieces = "".join(f"{p}=40 40\n" for p in ("upleft", "upmid", "upright", "ctleft", "ctright", "btleft", "btmid", "btright"))
for kind, name, picture in (
        ("transparent", "tiled", rgba_png(120, 120, lambda x, y: ((x * 2) & 255, (y * 2) & 255, 128, ((x + y) * 3) & 255))),
        ("transparent_fit", "fit", rgba_png(600, 400, lambda x, y: (
            (x * 2) & 255, (y * 2) & 255, 128, max(0, 255 - 4 * min(x, y, 599 - x, 399 - y)))))):
    os.makedirs(f"{lib}-{name}/Skin", exist_ok=True)
    os.makedirs(f"{lib}-{name}/Logo", exist_ok=True)
    open(f"{lib}-{name}/Skin/{name}.png", "wb").write(picture)
    with open(f"{lib}-{name}/Skin/Bench.INI", "w") as f:
        f.write(f"[Info]\ntype={kind}\n[Skin]\nfile={name}.png\n{pieces}[Make]\npic_drawpt=40 40\nextraspace=80 80\n")
    open(f"{lib}-{name}/Logo/Mark.PNG", "wb").write(png)
PY
"$cli" convert "$work/lib/Skin/frame.ppm" "$work/lib/Skin/frame.bmp" >/dev/null
"$cli" settings set Logo --dword 1 >/dev/null
"$cli" settings set LogoPos --dword 7 >/dev/null
"$cli" settings set OnPic --dword 0 >/dev/null

batch_args=(--library "$work/lib" --frame 1 --quality 95 --overwrite yes --no-keep-size)
w1_args=(--resize 1600x100000 --aspect width --filter lanczos3 --only-shrink)
w4_args=()

geomean() { python3 -c 'import math,sys; v=[float(x) for x in sys.argv[1:]]; print("%.2f" % math.exp(sum(map(math.log,v))/len(v)))' "$@"; }
# Mean seconds of command 0 and command 1 of a hyperfine JSON export.
means() { python3 -c 'import json,sys; r=json.load(open(sys.argv[1]))["results"]; print(r[0]["mean"], r[1]["mean"])' "$1"; }
# The ratio of command A's mean time to command B's, both timed in one hyperfine call.
pair_ratio() {
  local a b
  hyperfine -N -w 1 -r "$runs" --export-json "$work/h.json" "$1" "$2" >/dev/null 2>&1
  read -r a b < <(means "$work/h.json")
  echo "$a / $b" | bc -l
}

# The framed result of each photo, as the floor's encoder input (BMP: cjpeg reads it directly).
prepare() {
  local name=$1; shift
  mkdir -p "$work/framed-$name"
  "$cli" batch "${photos[@]}" --out "$work/framed-$name" --ext .BMP "${batch_args[@]}" "$@" >/dev/null
}
prepare W1 "${w1_args[@]}"
prepare W4

row() {
  local name=$1; shift
  local ratios=() peak=0
  for p in "${photos[@]}"; do
    local base framed
    base=$(basename "$p" .jpg)
    framed="$work/framed-$name/$base.BMP"
    ratios+=("$(pair_ratio "$cli batch $p --out $work/out --ext .JPG ${batch_args[*]} $*" \
      "sh -c 'djpeg -outfile /dev/null $p && cjpeg -quality 95 -optimize -sample 2x2 -outfile /dev/null $framed'")")
    local kb
    kb=$( { /usr/bin/time -f '%M' "$cli" batch "$p" --out "$work/out" --ext .JPG "${batch_args[@]}" "$@" >/dev/null; } 2>&1 | tail -n 1)
    ((kb > peak)) && peak=$kb
  done
  printf '%s per process: %s x floor, peak RSS %d MB\n' "$name" "$(geomean "${ratios[@]}")" $((peak / 1024))

  local loop="for p in ${photos[*]}; do b=\$(basename \$p .jpg); djpeg -outfile /dev/null \$p && cjpeg -quality 95 -optimize -sample 2x2 -outfile /dev/null $work/framed-$name/\$b.BMP; done"
  local ratio kb
  ratio=$(pair_ratio "$cli batch ${photos[*]} --out $work/out --ext .JPG ${batch_args[*]} $*" "sh -c '$loop'")
  kb=$( { /usr/bin/time -f '%M' "$cli" batch "${photos[@]}" --out "$work/out" --ext .JPG "${batch_args[@]}" "$@" >/dev/null; } 2>&1 | tail -n 1)
  printf '%s one process, %d photos: %.2f x the floor loop, peak RSS %d MB\n' "$name" "${#photos[@]}" \
    "$ratio" $((kb / 1024))
}

printf 'photos: %d from %s; %s runs each\n' "${#photos[@]}" "$photos_dir" "$runs"
row W1 "${w1_args[@]}"
row W4 "${w4_args[@]}"

ratios=()
for p in "${photos[@]}"; do
  ratios+=("$(pair_ratio "$cli render $p -o $work/preview.bmp --preview" "djpeg -scale 1/8 -outfile /dev/null $p")")
done
printf 'preview (render --preview): %s x djpeg -scale 1/8\n' "$(geomean "${ratios[@]}")"

# The roads that must cost what the plain one costs, one process per photo, each against the
# plain run of the same photo in the same hyperfine call.
# Turned copies (EXIF Orientation N) and jobs giving the photo N quarter turns, with the frame and
# logo the plain run takes from --frame and the stored settings.
for o in 3 6 8; do
  mkdir -p "$work/orientation$o"
  for p in "${photos[@]}"; do
    cp "$p" "$work/orientation$o/"
    exiftool -q -overwrite_original -n -Orientation=$o "$work/orientation$o/$(basename "$p")"
  done
done
mkdir -p "$work/jobs"
for r in 1 2 3; do
  for p in "${photos[@]}"; do
    printf 'VeltOrnalume job 1\n[photo]\npath=%s\nrotation=%d\nframe=Bench.INI\nlogo=Mark.png\nlogo-position=7\nlogo-on=border\n' \
      "$(realpath "$p")" "$r" >"$work/jobs/$(basename "$p" .jpg)-$r.ornalume"
  done
done
# What the batch is given for photo P as the road has it: upright (P itself), its copy stored
# turned (orientationN), or a job giving it N quarter turns (rotationN).
input_of() {  # upright|orientationN|rotationN P
  case $1 in
    orientation*) echo "$work/$1/$(basename "$2")" ;;
    rotation*) echo "--job $work/jobs/$(basename "$2" .jpg)-${1#rotation}.ornalume" ;;
    *) echo "$2" ;;
  esac
}
versus() {  # NAME OPTIONS-OF-THE-ROAD upright|orientationN|rotationN OPTIONS-OF-BOTH...
  local name=$1 road=$2 photo_of=$3; shift 3
  local ratios=()
  for p in "${photos[@]}"; do
    ratios+=("$(pair_ratio "$cli batch $(input_of "$photo_of" "$p") --out $work/out --ext .JPG ${batch_args[*]} $road $*" \
      "$cli batch $p --out $work/out --ext .JPG ${batch_args[*]} $*")")
  done
  printf '%s: %s x the same photo stored upright with a fixed frame\n' "$name" "$(geomean "${ratios[@]}")"
}
versus "W1 turned (Orientation 6)" "" orientation6 "${w1_args[@]}"
versus "W1 turned (Orientation 8)" "" orientation8 "${w1_args[@]}"
versus "W1 turned (Orientation 3)" "" orientation3 "${w1_args[@]}"
versus "W1 quarter turn (rotation 1)" "" rotation1 "${w1_args[@]}"
versus "W1 half turn (rotation 2)" "" rotation2 "${w1_args[@]}"
versus "W1 quarter turn back (rotation 3)" "" rotation3 "${w1_args[@]}"
versus "W4 turned (Orientation 6)" "" orientation6
# A quarter turn makes a portrait of a landscape photo: a shrunk output three times the pixels of
# the landscape one, encoded only once the last row is decoded (each output row needs every
# stored row). So the same turned photo against the same picture stored upright (turned without
# loss by jpegtran), whose output is as large.
mkdir -p "$work/portrait"
for p in "${photos[@]}"; do
  jpegtran -rotate 90 -perfect -outfile "$work/portrait/$(basename "$p")" "$p" || rm -f "$work/portrait/$(basename "$p")"
done
against_portrait() {  # NAME orientationN|rotationN OPTIONS...
  local name=$1 turned_of=$2; shift 2
  local ratios=()
  for p in "${photos[@]}"; do
    local b
    b=$(basename "$p")
    [[ -f $work/portrait/$b ]] || continue
    ratios+=("$(pair_ratio "$cli batch $(input_of "$turned_of" "$p") --out $work/out --ext .JPG ${batch_args[*]} $*" \
      "$cli batch $work/portrait/$b --out $work/out --ext .JPG ${batch_args[*]} $*")")
  done
  printf '%s: %s x the same picture stored upright\n' "$name" "$(geomean "${ratios[@]}")"
}
against_portrait "W1 turned (Orientation 6)" orientation6 "${w1_args[@]}"
against_portrait "W1 quarter turn (rotation 1)" rotation1 "${w1_args[@]}"
against_portrait "W1 quarter turn back (rotation 3)" rotation3 "${w1_args[@]}"
against_portrait "W4 turned (Orientation 6)" orientation6
against_portrait "W4 quarter turn (rotation 1)" rotation1
versus "W1 random frame (--frame -1)" "--frame -1" upright "${w1_args[@]}"
versus "W4 random frame (--frame -1)" "--frame -1" upright
versus "W1 overlay vs bordered (--library of a tiled overlay)" "--library $work/lib-tiled" upright "${w1_args[@]}"
versus "W4 overlay vs bordered (--library of a tiled overlay)" "--library $work/lib-tiled" upright
versus "W1 stretched overlay vs bordered" "--library $work/lib-fit" upright "${w1_args[@]}"
versus "W4 stretched overlay vs bordered" "--library $work/lib-fit" upright
