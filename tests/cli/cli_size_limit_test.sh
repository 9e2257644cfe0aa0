#!/usr/bin/env bash
# The size limit on real photos: every lossy type finds a quality whose file fits, a tighter limit
# never a higher quality, and a limit no quality meets writes the lowest with a note.
# usage: cli_size_limit_test.sh BIN_DIR PHOTO_DIR
#   PHOTO_DIR holds JPEG photos (for instance 12-megapixel camera pictures); without one the test
#   is skipped (exit 77).
set -uo pipefail
# shellcheck source=check_lib.sh
source "$(dirname "$0")/check_lib.sh"
photos_dir=${2:-}
mapfile -t photos < <(ls "$photos_dir"/*.jpg 2>/dev/null | head -n 2)
if [ ${#photos[@]} -eq 0 ]; then
  echo "skipped: no photo folder given (configure with -DORNALUME_TEST_PHOTOS=DIR)"
  exit 77
fi

# One JSON line's field, or "none".
field() { python3 -c 'import json,sys; print(json.loads(sys.argv[1]).get(sys.argv[2], "none"))' "$1" "$2"; }

run() {  # run OUT_DIR EXT KB PHOTO [more options]: the photo's row
  local out=$1 ext=$2 kb=$3 photo=$4
  shift 4
  "$cli" batch "$photo" --out "$out" --ext "$ext" --max-size "$kb" --frame 1 --no-keep-size --overwrite yes \
    "$@" | head -n 1
}

for photo in "${photos[@]}"; do
  name=$(basename "$photo" .jpg)
  for ext in .JPG .webp .avif .jxl; do
    what="$name$ext"
    previous=101
    for kb in 150 40; do
      line=$(run "$work/out$kb" "$ext" "$kb" "$photo" --resize 1600x100000 --aspect width --filter lanczos3)
      check "$what $kb KB saved" v "$(field "$line" result)"
      quality=$(field "$line" quality)
      output=$(field "$line" output)
      check "$what $kb KB quality reported" yes "$([ "$quality" != none ] && echo yes)"
      check "$what $kb KB fits" yes "$([ "$(stat -c %s "$output")" -le $((kb * 1024)) ] && echo yes)"
      check "$what $kb KB no higher quality than a looser limit" yes "$([ "$quality" -le "$previous" ] && echo yes)"
      check "$what $kb KB no note" none "$(field "$line" note)"
      previous=$quality
    done
  done
done

# The full 12-megapixel photo as JPEG, and a limit nothing meets.
line=$(run "$work/full" .JPG 900 "${photos[0]}")
check "full size fits" yes "$([ "$(stat -c %s "$(field "$line" output)")" -le $((900 * 1024)) ] && echo yes)"
line=$(run "$work/tiny" .webp 1 "${photos[0]}" --resize 1600x100000 --aspect width)
check "too small a limit: still saved" v "$(field "$line" result)"
check "too small a limit: the lowest quality" 1 "$(field "$line" quality)"
check "too small a limit: the note" "已按最低质量保存, 仍超过 1 KB" "$(field "$line" note)"
check "too small a limit: the file is there" yes "$([ -s "$(field "$line" output)" ] && echo yes)"

echo "$((failures == 0 ? 1 : 0)) passed, $failures failed"
[ "$failures" -eq 0 ]
