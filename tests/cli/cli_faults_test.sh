#!/usr/bin/env bash
# Faults from outside around `ornalume-cli batch` and the settings file: two runs into one folder,
# a run killed mid-way, outputs that are links or read-only, a long frame name, settings files
# that are no files.
# usage: cli_faults_test.sh BIN_DIR
set -uo pipefail
# shellcheck source=check_lib.sh
source "$(dirname "$0")/check_lib.sh"

ppm() {  # ppm FILE WIDTH HEIGHT
  { printf 'P6\n%d %d\n255\n' "$2" "$3"; head -c $(($2 * $3 * 3)) /dev/zero | tr '\0' '\200'; } > "$1"
}
mkdir -p "$work/photos" "$work/out"
# Large enough for the default logo.
for i in $(seq 1 8); do ppm "$work/photos/p$i.ppm" 300 200; done
photos=("$work"/photos/p*.ppm)

# Two copies of the program write the same photos into one folder at once: every output keeps its
# own file, under its name or the first numbered one.
"$cli" batch "${photos[@]}" --out "$work/out" --ext .JPG --frame 0 --overwrite no >"$work/run1" 2>/dev/null &
first=$!
"$cli" batch "${photos[@]}" --out "$work/out" --ext .JPG --frame 0 --overwrite no >"$work/run2" 2>/dev/null
second=$?
wait "$first"
check "both runs saved everything" "0 0" "$? $second"
expected=$(for i in $(seq 1 8); do echo "p$i.JPG"; echo "p${i}_(001).JPG"; done | sort)
check "sixteen outputs" "$expected" "$(ls -A "$work/out" | sort)"

# A run killed while it writes leaves only complete outputs behind, no temporary file.
ppm "$work/big.ppm" 3000 2000
rm -rf "$work/out" && mkdir -p "$work/out"
"$cli" batch "$work/big.ppm" "$work/big.ppm" "$work/big.ppm" --out "$work/out" --ext .BMP --frame 0 \
  --overwrite no >/dev/null 2>&1 &
victim=$!
sleep 0.7
kill -9 "$victim" 2>/dev/null
wait "$victim" 2>/dev/null
check "nothing but outputs after kill -9" "" "$(ls -A "$work/out" | grep -v '^big\(_([0-9]*)\)\?\.BMP$')"
for f in "$work"/out/*.BMP; do
  [ -e "$f" ] || continue
  check "complete output $(basename "$f")" 18000054 "$(stat -c %s "$f")"
done

# Overwriting with yes: a link stays a link to the new content; a read-only output is refused.
rm -rf "$work/out" "$work/real" && mkdir -p "$work/out" "$work/real"
printf 'old' > "$work/real/p1.JPG"
ln -s ../real/p1.JPG "$work/out/p1.JPG"
printf 'old' > "$work/out/p2.JPG"
chmod 0444 "$work/out/p2.JPG"
out=$("$cli" batch "${photos[0]}" "${photos[1]}" --out "$work/out" --ext .JPG --frame 0 --overwrite yes 2>/dev/null)
check "read-only exit" 1 $?
check "read-only rows" "v 保存文件失败" "$(printf '%s\n' "$out" | head -n 2 | sed 's/.*"result":"\([^"]*\)".*/\1/' | xargs)"
check "link kept" "../real/p1.JPG" "$(readlink "$work/out/p1.JPG")"
check "through the link" jpeg "$("$cli" probe "$work/out/p1.JPG" | sed 's/.*"type":"\([a-z]*\)".*/\1/')"
check "read-only untouched" "old 444" "$(cat "$work/out/p2.JPG") $(stat -c %a "$work/out/p2.JPG")"
check "nothing beside" "p1.JPG p2.JPG" "$(ls -A "$work/out" | xargs)"

# A frame whose display name takes 240 bytes in UTF-8 (80 characters): the output name has 253
# bytes and is written.
mkdir -p "$work/lib"
cp -r "$1/Skin" "$1/Logo" "$work/lib/"
first_def=$(ls "$work/lib/Skin" | grep -i '\.ini$' | sort -f | head -n 1)
{ printf '[Velt Info]\r\nDispName='; for _ in $(seq 1 80); do printf '\xb1\xdf'; done; printf '\r\n'; } \
  > "$work/lib/Skin/${first_def%.*}.KFX"
rm -rf "$work/out" && mkdir -p "$work/out"
out=$("$cli" batch "${photos[0]}" --library "$work/lib" --out "$work/out" --ext .JPG --frame 1 --append-frame-name \
  --overwrite no 2>/dev/null)
check "long name saved" 0 $?
check "long name length" 254 "$(ls "$work/out" | head -n 1 | tr -d '\n' | wc -c)"

# A settings file that is a folder, or a FIFO: reading gives the default at once, writing fails
# with a message and changes nothing.
for kind in folder fifo; do
  rm -rf "$XDG_CONFIG_HOME" && mkdir -p "$XDG_CONFIG_HOME/Velt"
  if [ $kind = folder ]; then mkdir "$XDG_CONFIG_HOME/Velt/Ornalume.reg"; else mkfifo "$XDG_CONFIG_HOME/Velt/Ornalume.reg"; fi
  got=$(timeout 10 "$cli" settings get JPEGQuality 2>/dev/null)
  check "$kind: read gives the default" 0 $?
  check "$kind: a value" 1 "$(printf '%s' "$got" | grep -c '"value"')"
  timeout 10 "$cli" settings set JPEGQuality --dword 50 >/dev/null 2>"$work/err"
  check "$kind: write fails" 1 $?
  check "$kind: says so" 1 "$(grep -c . "$work/err")"
  check "$kind: left alone" "Ornalume.reg" "$(ls -A "$XDG_CONFIG_HOME/Velt" | xargs)"
done

exit "$failures"
