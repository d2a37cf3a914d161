#!/usr/bin/env bash
# The Animations top bar's "Export all…" clicked with xdotool in the real window, a stand-in zenity
# answering the folder dialog; the optimised clip in the folder is read back by Python.
. "$(dirname "$0")/program_preamble.sh" "$1"
need_tools xdotool "$python"
"$python" -c 'import PIL, numpy, cv2' || { echo "FAIL: Debian's python3 with PIL, numpy and cv2 is needed (scripts/install-deps.sh)"; exit 1; }
"$python" "$(dirname "$0")/make_walk_and_hero.py" "$work" || { echo "FAIL: could not write the fixtures"; exit 1; }
# Decimated and quantised, so the export writes the optimiser's result, not the file as it is.
export VANTOLIN_ANIM_DECIMATE=0.5

# The button's centre, found in a screenshot of the same window by matching its label as DejaVu
# Sans draws it at a 15-pixel line height.
(cd "$work" && VANTOLIN_SIZE=1280x800 VANTOLIN_SCREENSHOT="$work/bar.png" timeout 60 "$xrun" "$exe" walk.glb >/dev/null)
[ -f "$work/bar.png" ] || { echo "FAIL: no screenshot of the Animations tab"; exit 1; }
centre=$("$python" - "$work/bar.png" <<'PY'
import sys
import cv2
import numpy as np
from PIL import Image, ImageDraw, ImageFont
grey = np.asarray(Image.open(sys.argv[1]).convert("L")).astype(np.float32)[18:100, :]
K = 8
font = ImageFont.truetype("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", round(15 * 2048 / 2384 * K))
text = "Export all…"
width = int(sum(font.getlength(c) for c in text)) + 4 * K
im = Image.new("L", (width + K - width % K, 24 * K), 0)
d = ImageDraw.Draw(im)
x = 2 * K
for c in text:
    d.text((x, 18 * K), c, fill=255, font=font, anchor="ls")
    x += font.getlength(c)
a = np.asarray(im.resize((im.width // K, im.height // K), Image.BOX))
ys, xs = np.nonzero(a > 8)
t = a[ys.min() - 1:ys.max() + 2, xs.min() - 1:xs.max() + 2].astype(np.float32)
_, best, _, (x, y) = cv2.minMaxLoc(cv2.matchTemplate(grey, t, cv2.TM_CCOEFF_NORMED))
if best < 0.9:
    sys.exit(f"FAIL: '{text}' not found in the top bar (best {best:.2f})")
print(x + t.shape[1] // 2, y + 18 + t.shape[0] // 2)
PY
) || { echo "$centre"; exit 1; }
read -r export_x export_y <<<"$centre"

# A stand-in zenity: records its arguments, NUL-separated, one call a line; answers $ZENITY_ANSWER.
mkdir -p "$work/bin" "$work/out"
cat >"$work/bin/zenity" <<'ZENITY'
#!/bin/sh
printf '%s\0' "$@" >>"$ZENITY_ARGS"
printf '\n' >>"$ZENITY_ARGS"
[ -n "$ZENITY_ANSWER" ] || exit 1
printf '%s\n' "$ZENITY_ANSWER"
ZENITY
chmod +x "$work/bin/zenity"

cat >"$work/click.sh" <<'INNER'
"$EXE" walk.glb >/dev/null 2>&1 &
pid=$!
window=$(xdotool search --sync --name "Vantolin 3.10.0" | head -n1)
sleep 2
xdotool mousemove --window "$window" "$1" "$2"
sleep 0.5
# Held across frames, as a person's click is.
xdotool mousedown 1
sleep 0.3
xdotool mouseup 1
for _ in $(seq 150); do [ -e "$ZENITY_ANSWER/walk.optimized.glb" ] && break; sleep 0.1; done
sleep 0.5
[ -z "${KEEP_WINDOW:-}" ] || import -window root "$KEEP_WINDOW"
kill $pid
wait $pid 2>/dev/null
INNER
(cd "$work" && EXE="$exe" ZENITY_ARGS="$work/args" ZENITY_ANSWER="$work/out" PATH="$work/bin:$PATH" \
  KEEP_WINDOW="${VANTOLIN_KEEP_SHOT:-}" VANTOLIN_SIZE=1280x800 timeout 60 "$xrun" bash "$work/click.sh" "$export_x" "$export_y")
calls=$(tr '\0' '|' <"$work/args" 2>/dev/null)
echo "$calls" | grep -q -- '--directory|' || fail "Export all… asked no folder: $calls"
echo "$calls" | grep -qF -- '--title=Export clips to folder|' || fail "Export all…'s dialog: $calls"
[ "$(ls "$work/out")" = walk.optimized.glb ] || fail "Export all… wrote: $(ls "$work/out")"
if [ -f "$work/out/walk.optimized.glb" ]; then
  "$python" - "$work/out/walk.optimized.glb" "$work/walk.glb" <<'PY' || failures=$((failures + 1))
import json, struct, sys
def doc(path):
    data = open(path, "rb").read()
    magic, version, length = struct.unpack_from("<4sII", data)
    if magic != b"glTF" or version != 2 or length != len(data):
        sys.exit(f"FAIL: {path} is not a glTF 2 binary")
    size, = struct.unpack_from("<I", data, 12)
    return json.loads(data[20:20 + size])
out, src = doc(sys.argv[1]), doc(sys.argv[2])
if [a["name"] for a in out.get("animations", [])] != ["walk", "wave"]:
    sys.exit(f"FAIL: the exported clip's animations: {out.get('animations')}")
# Quantised rotations are stored as normalised 16-bit integers.
kinds = {out["accessors"][s["output"]]["componentType"] for a in out["animations"] for s in a["samplers"]}
if kinds != {5122}:
    sys.exit(f"FAIL: the rotations were not quantised: component types {kinds}")
PY
fi
[ $failures -eq 0 ] || exit 1
echo "ok"
