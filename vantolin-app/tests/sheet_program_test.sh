#!/usr/bin/env bash
# A sprite sheet packed and saved by the whole program under a virtual X server: four solid-colour
# sprites, sheet.send, then export.save through a stand-in zenity that picks the path. The atlas
# and its data are checked with ImageMagick and PIL.
. "$(dirname "$0")/program_preamble.sh" "$1"
need_tools convert identify "$python"

mkdir -p "$work/in" "$work/out" "$work/bin"
convert -size 16x16 xc:'#ff0000' "PNG32:$work/in/red.png"
convert -size 24x8 xc:'#00ff00' "PNG32:$work/in/green.png"
convert -size 8x32 xc:'#0000ff' "PNG32:$work/in/blue.png"
convert -size 12x12 xc:'#ffff00' "PNG32:$work/in/yellow.png"

# A stand-in zenity: answers every save dialog with $PICK.
cat >"$work/bin/zenity" <<'ZENITY'
#!/bin/sh
printf '%s\n' "$PICK"
ZENITY
chmod +x "$work/bin/zenity"

run() {
  local script=""
  for s in red green blue yellow; do script+="image.import $work/in/$s.png; "; done
  script+="sheet.send; app.wait; export.save"
  out=$(cd "$work" && PICK="$1" PATH="$work/bin:$PATH" VANTOLIN_COMMANDS="$script" timeout 90 "$xrun" "$exe")
  local rc=$?
  [ $rc -eq 0 ] || fail "the script exited $rc:"$'\n'"$out"
  grep -q '^Sent the sheet to Images as img5\. ' <<<"$out" || fail "no sheet sent:"$'\n'"$out"
  grep -q "^Saved $1 " <<<"$out" || fail "not saved to $1:"$'\n'"$out"
}

run "$work/out/atlas.png"
[ -f "$work/out/atlas.json" ] || fail "atlas.json is not beside atlas.png: $(ls "$work/out")"
size=$(identify -format '%w %h' "$work/out/atlas.png")
check=$("$python" - "$work/out/atlas.png" "$work/out/atlas.json" $size <<'PY'
import json, sys
from PIL import Image
atlas = Image.open(sys.argv[1]).convert("RGBA")
data = json.load(open(sys.argv[2]))
width, height = int(sys.argv[3]), int(sys.argv[4])
want = {"red": (255, 0, 0, 255), "green": (0, 255, 0, 255), "blue": (0, 0, 255, 255), "yellow": (255, 255, 0, 255)}
sizes = {"red": (16, 16), "green": (24, 8), "blue": (8, 32), "yellow": (12, 12)}
problems = []
if data["image"] != "atlas.png": problems.append("image is %r" % data["image"])
if data["size"] != [width, height]: problems.append("size %r, identify %dx%d" % (data["size"], width, height))
if sorted(data["names"]) != sorted(want): problems.append("names %r" % data["names"])
rects = data["rects"]
for i, name in enumerate(data["names"]):
    x, y, w, h = rects[4 * i:4 * i + 4]
    if x < 0 or y < 0 or x + w > width or y + h > height:
        problems.append("%s at %r is outside %dx%d" % (name, (x, y, w, h), width, height))
        continue
    if (w, h) != sizes[name]: problems.append("%s is %dx%d" % (name, w, h))
    colours = set(atlas.crop((x, y, x + w, y + h)).getdata())
    if colours != {want[name]}: problems.append("%s cut out holds %r" % (name, sorted(colours)[:4]))
print("; ".join(problems) if problems else "ok")
PY
)
[ "$check" = ok ] || fail "the atlas and its data: $check"

# Saved under a .json name, the picture is written and its data is not written over it.
rm -f "$work/out/"*
run "$work/out/atlas.json"
[ "$(ls "$work/out")" = atlas.json ] || fail "files written for atlas.json: $(ls "$work/out")"
[ "$(identify -format '%m' "$work/out/atlas.json" 2>/dev/null)" = PNG ] || fail "atlas.json is not the picture"

if [ $failures -eq 0 ]; then echo "sheet program tests passed"; else exit 1; fi
