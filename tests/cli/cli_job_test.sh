#!/usr/bin/env bash
# Drives `ornalume-cli batch --job` and `--preset` (batch and render) on the sample library: the
# photos and choices of a job, a preset standing in for the stored settings, options beside it
# winning, and the errors of bad files and refused names.
# usage: cli_job_test.sh BIN_DIR
set -uo pipefail
# shellcheck source=check_lib.sh
source "$(dirname "$0")/check_lib.sh"

ppm() {  # ppm FILE WIDTH HEIGHT
  { printf 'P6\n%d %d\n255\n' "$2" "$3"; head -c $(($2 * $3 * 3)) /dev/zero | tr '\0' '\150'; } > "$1"
}
mkdir -p "$work/jobs/照片" "$work/elsewhere"
ppm "$work/jobs/照片/一.ppm" 300 200
ppm "$work/elsewhere/b.ppm" 160 240

# A job with a relative non-ASCII path, an absolute one and a missing photo: the missing one keeps
# its row and fails, the others take their own frames.
cat > "$work/jobs/list.ornalume" <<JOB
VeltOrnalume job 1
[photo]
path=照片/一.ppm
rotation=1
frame=Gold.INI
logo=none
[photo]
path=$work/elsewhere/b.ppm
frame=none
[photo]
path=gone.ppm
JOB
out=$("$cli" batch --job "$work/jobs/list.ornalume" --out "$work/out" --ext .png --no-keep-size --overwrite no \
  2>/dev/null)
check "job exit with the missing photo failed" 1 $?
check "job rows" "{\"row\":1,\"photo\":\"$work/jobs/照片/一.ppm\",\"frame\":\"金色边框\",\"result\":\"v\",\"output\":\"$work/out/一.png\"}
{\"row\":2,\"photo\":\"$work/elsewhere/b.ppm\",\"frame\":\"(无)\",\"result\":\"v\",\"output\":\"$work/out/b.png\"}
{\"row\":3,\"photo\":\"$work/jobs/gone.ppm\",\"frame\":\"\",\"result\":\"载入图片失败\",\"reason\":\"文件不存在\",\"reason_code\":\"missing-file\"}
{\"done\":2,\"failed\":1}" "$out"
# Turned a quarter and framed in gold (88 added each way).
check "turned and framed" '{"type":"png","width":288,"height":388,"bits_per_sample":8,"samples_per_pixel":3}' \
  "$("$cli" probe "$work/out/一.png")"

# Faults: a bad line is named, a frame the library lacks stops the run before anything is written.
printf 'VeltOrnalume job 1\n[photo]\npath=a.ppm\nlogo-position=9\n' > "$work/bad.ornalume"
err=$("$cli" batch --job "$work/bad.ornalume" --out "$work/out" 2>&1 >/dev/null)
check "bad job exit" 2 $?
check "bad job names the line" 1 "$(printf '%s' "$err" | grep -c '第 4 行: logo-position')"
printf 'VeltOrnalume job 1\n[photo]\npath=%s\nframe=Nowhere.ini\n' "$work/elsewhere/b.ppm" > "$work/unknown.ornalume"
err=$("$cli" batch --job "$work/unknown.ornalume" --out "$work/out2" 2>&1 >/dev/null)
check "unknown frame exit" 2 $?
check "unknown frame told" 1 "$(printf '%s' "$err" | grep -c 'Nowhere.ini')"
check "nothing written" no "$([ -d "$work/out2" ] && echo yes || echo no)"

# A preset file stands in for the stored settings: its output type and size apply; an option
# given beside it wins; the user's settings file is never written.
cat > "$work/web.ini" <<'INI'
; hand-written, with a key of a later version
[Preset]
Version=1
LogoFile=none
ExtIndex=5
ReSize=1
NWidth=100
NHeight=100
AspectType=2
OnlyZOut=0
KeepSize=0
Future=1
INI
out=$("$cli" batch "$work/elsewhere/b.ppm" --preset "$work/web.ini" --out "$work/p1" --frame 0 --overwrite no)
check "preset exit" 0 $?
check "preset size and type" '{"type":"png","width":100,"height":100,"bits_per_sample":8,"samples_per_pixel":3}' \
  "$("$cli" probe "$work/p1/b.png")"
"$cli" batch "$work/elsewhere/b.ppm" --preset "$work/web.ini" --out "$work/p2" --frame 0 --ext .bmp \
  --resize 50x60 --overwrite no >/dev/null
check "options beside the preset win" '{"type":"bmp","width":50,"height":60,"bits_per_sample":8,"samples_per_pixel":3}' \
  "$("$cli" probe "$work/p2/b.bmp")"
check "settings file untouched" no "$([ -e "$XDG_CONFIG_HOME/Velt/Ornalume.reg" ] && echo yes || echo no)"

# By name from the library's Presets folder; a refused or unknown name is an error.
mkdir -p "$work/lib"
cp -r "$1/Skin" "$1/Logo" "$work/lib/"
mkdir -p "$work/lib/Presets"
cp "$work/web.ini" "$work/lib/Presets/网页.ini"
"$cli" batch "$work/elsewhere/b.ppm" --library "$work/lib" --preset 网页 --out "$work/p3" --frame 0 \
  --overwrite no >/dev/null
check "preset by name" yes "$([ -f "$work/p3/b.png" ] && echo yes)"
err=$("$cli" batch "$work/elsewhere/b.ppm" --library "$work/lib" --preset '..' --out "$work/p4" 2>&1 >/dev/null)
check "refused name exit" 2 $?
check "refused name told" 1 "$(printf '%s' "$err" | grep -c '预设名称')"
"$cli" batch "$work/elsewhere/b.ppm" --library "$work/lib" --preset nosuch --out "$work/p4" >/dev/null 2>&1
check "unknown preset exit" 2 $?
printf '[Preset]\nTextOpacity=101\n' > "$work/bad.ini"
err=$("$cli" render "$work/elsewhere/b.ppm" -o "$work/r.png" --preset "$work/bad.ini" 2>&1 >/dev/null)
check "bad preset exit" 2 $?
check "bad preset names the line" 1 "$(printf '%s' "$err" | grep -c '第 2 行: "TextOpacity"')"

# render takes the look from the preset exactly as from the same options.
printf '[Preset]\nLogoScale=20\nTextTemplate={Width}x{Height}\nTextPos=1\nTextShadow=0\n' > "$work/look.ini"
"$cli" render "$work/elsewhere/b.ppm" -o "$work/r1.png" --frame 2 --logo 1 --preset "$work/look.ini" >/dev/null
"$cli" render "$work/elsewhere/b.ppm" -o "$work/r2.png" --frame 2 --logo 1 --logo-scale 20 \
  --text '{Width}x{Height}' --text-pos 1 --no-text-shadow >/dev/null
check "render with the preset as with the options" same "$(cmp -s "$work/r1.png" "$work/r2.png" && echo same)"

exit $((failures > 0))
