#!/usr/bin/env bash
# Installs the build into a staging folder (DESTDIR) and uses the installed programs as a new user
# would: with HOME and the XDG folders pointed at empty folders, the first command seeds the
# user's library from the installed samples, a favourite is written there, a batch comes out
# right; the desktop entry and AppStream data validate.
# usage: install_test.sh BUILD_DIR SOURCE_DIR
set -uo pipefail
build="$1"
source_dir="$2"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
check() {  # check NAME EXPECTED ACTUAL
  if [ "$2" != "$3" ]; then
    echo "FAIL $1"; echo "  expected: $2"; echo "  actual:   $3"; failures=$((failures + 1))
  fi
}

DESTDIR="$work/root" cmake --install "$build" --prefix /usr >/dev/null || { echo "FAIL install"; exit 1; }
prefix="$work/root/usr"
app_id=example.ornalume.VeltOrnalume

check "installed programs" "ornalume ornalume-cli" "$(ls "$prefix/bin" | grep -v '\.so$' | tr '\n' ' ' | sed 's/ $//')"
for f in share/applications/$app_id.desktop share/metainfo/$app_id.metainfo.xml \
  share/icons/hicolor/48x48/apps/$app_id.png share/icons/hicolor/256x256/apps/$app_id.png \
  share/man/man1/ornalume.1.gz share/man/man1/ornalume-cli.1.gz share/veltornalume/Skin/Wood01.INI \
  share/veltornalume/Logo/Badge.PNG; do
  [ -f "$prefix/$f" ] || { echo "FAIL missing $f"; failures=$((failures + 1)); }
done
# The windows' English texts, where the installed program looks for them.
cmp -s "$build/bin/translations/ornalume_en.qm" "$prefix/share/veltornalume/translations/ornalume_en.qm" ||
  { echo "FAIL translation not installed"; failures=$((failures + 1)); }
# A module the engine loads at run time travels with the programs.
for module in libornalume_metafile.so libornalume_heif.so libornalume_avif.so libornalume_jxl.so libornalume_trash.so; do
  [ -f "$prefix/bin/$module" ] || { echo "FAIL module $module not installed"; failures=$((failures + 1)); }
done
for module in "$build"/bin/*.so; do
  [ -e "$module" ] || continue
  [ -f "$prefix/bin/$(basename "$module")" ] || { echo "FAIL module $(basename "$module") not installed"; failures=$((failures + 1)); }
done
check "nothing of the tests or tools installed" "" \
  "$(find "$work/root" -type f \( -name 'test_*' -o -name 'bench_*' -o -name 'make_*' -o -name '*.a' \))"
check "samples as shipped" "" "$(diff -r -x .gitkeep "$source_dir/data/Skin" "$prefix/share/veltornalume/Skin")"

# The desktop side.
desktop-file-validate "$prefix/share/applications/$app_id.desktop"
check "desktop entry validates" 0 $?
appstreamcli validate --no-net "$prefix/share/metainfo/$app_id.metainfo.xml" >"$work/appstream.log" 2>&1
check "metainfo validates" 0 $?
[ $? -eq 0 ] || cat "$work/appstream.log"
check "desktop Exec" "Exec=ornalume %F" "$(grep '^Exec=' "$prefix/share/applications/$app_id.desktop")"
mime=$(grep '^MimeType=' "$prefix/share/applications/$app_id.desktop")
for type in image/jpeg image/png image/bmp image/tiff image/x-tga image/x-portable-pixmap image/wmf; do
  case "$mime" in *"=$type;"* | *";$type;"*) ;; *) echo "FAIL MimeType lacks $type"; failures=$((failures + 1)) ;; esac
done

# A new user: nothing in HOME, no display.
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache"
unset XDG_DATA_HOME DISPLAY WAYLAND_DISPLAY
mkdir -p "$HOME"
cli="$prefix/bin/ornalume-cli"
library="$HOME/.local/share/VeltOrnalume"

check "ornalume --version" "ornalume (VeltOrnalume) 1.1" "$(QT_QPA_PLATFORM= "$prefix/bin/ornalume" --version)"
check "ornalume --help" "usage: ornalume [/f] [PHOTO...]" "$(QT_QPA_PLATFORM= "$prefix/bin/ornalume" --help | head -n 1)"
check "ornalume-cli --version" "ornalume-cli (VeltOrnalume) 1.1" "$("$cli" --version)"

frames=$("$cli" frames)
check "frames exit" 0 $?
check "frame count" 7 "$(printf '%s\n' "$frames" | grep -c '"ref"')"
# The translations stay with the program; only the library is the user's.
check "seeded library" "" "$(diff -r -x .gitkeep -x translations "$prefix/share/veltornalume" "$library")"

# A favourite is written into the user's library, never into the installed samples.
"$cli" frames --love 7 >/dev/null
check "favourite exit" 0 $?
check "favourite listed" '"love":true' "$("$cli" frames | sed -n 7p | grep -o '"love":true')"
check "favourite written in the user's library" 1 "$(grep -c '^Love=1' "$library/Skin/Wood01.KFX")"
check "samples untouched" "" "$(diff -r -x .gitkeep "$source_dir/data/Skin" "$prefix/share/veltornalume/Skin")"

# A later start keeps the user's files; a frame the user adds appears.
cp "$library/Skin/Gold.INI" "$library/Skin/Mine.INI"
check "user frame appears" 8 "$("$cli" frames | grep -c '"ref"')"
check "favourite kept" 1 "$(grep -c '^Love=1' "$library/Skin/Wood01.KFX")"

# A batch with the seeded library: the gold frame adds 88 x 88.
{ printf 'P6\n300 200\n255\n'; head -c 180000 /dev/zero | tr '\0' '\200'; } >"$work/a.ppm"
out=$("$cli" batch "$work/a.ppm" --out "$work/out" --ext .JPG --frame 2 --no-keep-size --overwrite no)
check "batch exit" 0 $?
check "batch summary" '{"done":1,"failed":0}' "$(printf '%s\n' "$out" | tail -n 1)"
check "output size" '{"type":"jpeg","width":388,"height":288,"bits_per_sample":8,"samples_per_pixel":3}' \
  "$("$cli" probe "$work/out/a.JPG")"

# An old output goes to the wastebasket through the installed helper module, into a data folder
# that does not exist yet; the program itself does not load Qt.
cp "$work/out/a.JPG" "$work/out/old.JPG"
out=$(XDG_DATA_HOME="$work/trash-data" "$cli" batch "$work/a.ppm" --out "$work/out" --ext .JPG --frame 2 \
  --no-keep-size --overwrite yes --clean --trash)
check "trash batch exit" 0 $?
check "old output in the wastebasket" "a.JPG old.JPG" "$(ls "$work/trash-data/Trash/files" 2>&1 | tr '\n' ' ' | sed 's/ $//')"
check "new output written" yes "$([ -f "$work/out/a.JPG" ] && echo yes)"
check "no Qt in the installed ornalume-cli" "" "$(ldd "$cli" | grep -o 'libQt6[^ ]*' | tr '\n' ' ')"

# The installed engine finds its HEIF reader where it was installed.
mkdir -p "$work/phone"
if "$build/bin/make_phone_samples" "$work/phone" && [ -f "$work/phone/turned.heic" ]; then
  "$cli" convert "$work/phone/turned.heic" "$work/turned.jpg" >/dev/null
  check "HEIC convert exit" 0 $?
  check "HEIC converted as shown" '{"type":"jpeg","width":32,"height":48,"bits_per_sample":8,"samples_per_pixel":3}' \
    "$("$cli" probe "$work/turned.jpg")"
else
  echo "FAIL no HEIC sample from $build/bin/make_phone_samples"; failures=$((failures + 1))
fi

# --library still wins over the user's library.
err=$("$cli" frames --library "$work/elsewhere" 2>&1 >/dev/null)
check "--library exit" 1 $?
check "--library folder" "ornalume-cli frames: no frame folder $work/elsewhere/Skin/" "$err"

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
echo "install test passed"
