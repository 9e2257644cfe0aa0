#!/usr/bin/env bash
# Builds the Debian package from the build folder and checks what it holds and what it needs.
# usage: deb_test.sh BUILD_DIR
set -uo pipefail
build="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }

(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1) ||
  { cat "$work/cpack.log"; echo "FAIL cpack"; exit 1; }
deb=$(ls "$work"/veltornalume_*.deb 2>/dev/null)
[ -n "$deb" ] || { ls "$work"; echo "FAIL no veltornalume_*.deb"; exit 1; }
case "$(basename "$deb")" in veltornalume_1.1_amd64.deb | veltornalume_1.1_*.deb) ;; *) fail "name $(basename "$deb")" ;; esac

contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
app_id=example.ornalume.VeltOrnalume
for path in ./usr/bin/ornalume ./usr/bin/ornalume-cli ./usr/share/veltornalume/Skin/Wood01.INI \
  ./usr/share/veltornalume/Skin/wood.bmp ./usr/share/veltornalume/Logo/Badge.PNG \
  ./usr/share/applications/$app_id.desktop ./usr/share/metainfo/$app_id.metainfo.xml \
  ./usr/share/icons/hicolor/16x16/apps/$app_id.png ./usr/share/icons/hicolor/256x256/apps/$app_id.png \
  ./usr/share/man/man1/ornalume.1.gz ./usr/share/man/man1/ornalume-cli.1.gz \
  ./usr/share/veltornalume/translations/ornalume_en.qm; do
  printf '%s\n' "$contents" | grep -qxF "$path" || fail "package lacks $path"
done
for module in libornalume_metafile.so libornalume_heif.so libornalume_avif.so libornalume_jxl.so libornalume_trash.so; do
  printf '%s\n' "$contents" | grep -qxF "./usr/bin/$module" || fail "package lacks $module"
done
for module in "$build"/bin/*.so; do
  [ -e "$module" ] || continue
  printf '%s\n' "$contents" | grep -qxF "./usr/bin/$(basename "$module")" || fail "package lacks $(basename "$module")"
done
strays=$(printf '%s\n' "$contents" | grep -E '/(test_|bench_|make_)|\.a$|/include/|\.gitkeep$')
[ -z "$strays" ] || fail "package holds $strays"
printf '%s\n' "$contents" | grep -q '^\./usr/local' && fail "package installs under /usr/local"

# dpkg-shlibdeps found what the binaries and the modules link, with versions.
depends=$(dpkg-deb -f "$deb" Depends)
names=$(printf '%s\n' "$depends" | tr ',' '\n' | awk '{print $1}')
for lib in libc6 libstdc++6 libqt6widgets6 libqt6network6 libjpeg62-turbo libpng16-16 libtiff6 libicu72 libheif1 \
  libavif15 libjxl0.7; do
  printf '%s\n' "$names" | grep -qxF "$lib" || fail "Depends lacks $lib: $depends"
done
[ "$(dpkg-deb -f "$deb" Package)" = veltornalume ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Section)" = graphics ] || fail "section"

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
echo "package test passed: $(basename "$deb"), $(printf '%s\n' "$contents" | grep -vc '/$') files"
