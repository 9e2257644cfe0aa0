#!/usr/bin/env bash
# Drives ornalume-cli end to end: output lines, exit codes and errors of the library, logo,
# hand-off and settings commands, against a private settings folder.
# usage: cli_commands_test.sh BIN_DIR
set -uo pipefail
# shellcheck source=check_lib.sh
source "$(dirname "$0")/check_lib.sh"

# The sample library beside the binary: seven frames in name order, the Chinese name decoded.
out=$("$cli" frames)
check "frames count" 7 "$(printf '%s\n' "$out" | wc -l)"
check "frames gold" \
  '{"ref":2,"def":"Gold.INI","name":"金色边框","love":true,"type":0,"direction":0,"file":"gold.png","upleft":[44,44],"upmid":[232,44],"upright":[44,44],"ctleft":[44,232],"ctright":[44,232],"btleft":[44,44],"btmid":[232,44],"btright":[44,44],"stretch_mode":0,"pic_drawpt":[44,44],"extraspace":[88,88]}' \
  "$(printf '%s\n' "$out" | sed -n 2p)"
# Canvas frames are kind 3 and name no picture.
check "frames canvas" '"def":"InfoBand.INI" "type":3 "file":"" "def":"Social45.INI" "type":3 "file":"" "def":"Square11.INI" "type":3 "file":"" ' \
  "$(printf '%s\n' "$out" | grep '"type":3' | grep -o '"def":"[^"]*"\|"type":[0-9]*\|"file":"[^"]*"' | tr '\n' ' ')"

# A library given with --library; a missing Skin folder is an error.
mkdir -p "$work/lib/Skin" "$work/lib/Logo"
printf '[Skin]\nfile=x.png\n' > "$work/lib/Skin/b.ini"
printf '[Skin]\r\nfile=y.png\r\nupleft=40\r\n' > "$work/lib/Skin/A.INI"
touch "$work/lib/Logo/b.png" "$work/lib/Logo/A.PNG"
check "frames --library" '"def":"A.INI" "upleft":[0,40] "def":"b.ini" "upleft":[0,0] ' \
  "$("$cli" frames --library "$work/lib" | grep -o '"def":"[^"]*"\|"upleft":\[[^]]*\]' | tr '\n' ' ')"
"$cli" frames --library "$work/none" >/dev/null 2>&1
check "frames missing library exit" 1 $?

# Logos: "无" first, sorted names with real paths, then the defaults of a first run.
check "logos" "{\"index\":0,\"name\":\"无\"}
{\"index\":1,\"name\":\"A\",\"file\":\"$work/lib/Logo/A.PNG\"}
{\"index\":2,\"name\":\"b\",\"file\":\"$work/lib/Logo/b.png\"}
{\"default_logo\":1,\"default_pos\":7,\"on_pic\":true}" "$("$cli" logos --library "$work/lib")"

# Settings: defaults, typed writes, the type error, listing.
check "get default" '{"name":"JPEGQuality","type":"integer","value":95,"stored":false}' "$("$cli" settings get JPEGQuality)"
"$cli" settings set Logo --dword 7 && "$cli" settings set LogoPos --dword 4294967295 && "$cli" settings set OnPic --dword 0
check "logos stored defaults" '{"default_logo":2,"default_pos":-1,"on_pic":false}' "$("$cli" logos --library "$work/lib" | tail -1)"
"$cli" settings set NWidth --text wide
err=$("$cli" settings get NWidth 2>&1 >/dev/null); code=$?
check "type error exit" 1 "$code"
check "type error text" "ornalume-cli settings: Invalid data type for 'NWidth'" "$err"
check "list" '{"name":"Logo","type":"dword","value":7}
{"name":"LogoPos","type":"dword","value":4294967295}
{"name":"OnPic","type":"dword","value":0}
{"name":"NWidth","type":"text","value":"wide"}' "$("$cli" settings list)"
check "recent name" '{"name":"RecentName03","type":"text","value":"","stored":false}' "$("$cli" settings get RecentName03)"
"$cli" settings get NoSuchValue >/dev/null 2>&1
check "unknown value exit" 1 $?
"$cli" settings set NWidth --dword 1 --text x >/dev/null 2>&1
check "set both exit" 2 $?

# Hand-off: what is written reads back in order, Chinese and empty paths included.
"$cli" handoff write --file "$work/h.tmp" "/p/a b.jpg" "/照片/1.png" "" >/dev/null
check "handoff" '{"path":"/p/a b.jpg"}
{"path":"/照片/1.png"}
{"path":""}' "$("$cli" handoff read --file "$work/h.tmp")"

# Thumbnails as the window shows them: the gold frame around the 360 x 270 sample is 448 x 358,
# fitted into 56 x 42; then that picture as a photo.
out=$("$cli" thumbnail --frame Gold.INI "$work/gold.png")
check "thumbnail frame" '"frame":"Gold.INI" "width":53 "height":42 ' \
  "$(printf '%s\n' "$out" | grep -o '"frame":"[^"]*"\|"width":[0-9]*\|"height":[0-9]*' | tr '\n' ' ')"
check "thumbnail photo" "{\"photo\":\"$work/gold.png\",\"output\":\"$work/small.png\",\"width\":28,\"height\":22}" \
  "$("$cli" thumbnail "$work/gold.png" "$work/small.png" --size 28x28)"
"$cli" thumbnail --frame Nothing.INI "$work/none.png" >/dev/null 2>&1
check "thumbnail missing frame exit" 1 $?
"$cli" thumbnail "$work/gold.png" "$work/x.png" --size 0x5 >/dev/null 2>&1
check "thumbnail bad size exit" 2 $?

# Usage errors exit 2 with one line on stderr; help exits 0.
for args in "frames --bogus" "logos extra" "handoff" "settings" "nosuchcommand"; do
  err=$($cli $args 2>&1 >/dev/null); code=$?
  check "usage exit: $args" 2 "$code"
  check "usage one line: $args" 1 "$(printf '%s\n' "$err" | wc -l)"
done
for args in "--help" "frames --help" "logos --help" "handoff --help" "settings --help"; do
  $cli $args >/dev/null 2>&1
  check "help: $args" 0 $?
done

[ "$failures" -eq 0 ] && echo "all checks passed"
exit "$failures"
