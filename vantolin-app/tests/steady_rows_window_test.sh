#!/usr/bin/env bash
# The real window under a virtual X server, clicked with xdotool: ticking "Reduce to a palette" on a
# photo nothing has changed leaves the checkbox where it was, though the "Nothing is changed yet"
# note goes; selecting a model's texture at 1280x720 moves neither the list nor the panels; and
# SDF's "Save PNG…" is in view unscrolled at 1440x900 and 1280x720.
. "$(dirname "$0")/program_preamble.sh" "$1"
need_tools xdotool import
"$python" -c 'import PIL, numpy, cv2' || { echo "FAIL: Debian's python3 with PIL, numpy and cv2 is needed"; exit 1; }
box=/usr/share/assimp/models/glTF2/BoxTextured-glTF-Binary/BoxTextured.glb
[ -f "$box" ] || { echo "FAIL: $box is missing (assimp-testmodels, scripts/install-deps.sh)"; exit 1; }

"$python" - "$work/photo.png" <<'PY' || { echo "FAIL: could not write the fixture"; exit 1; }
import sys
from PIL import Image
im = Image.new("RGB", (320, 200))
im.putdata([(x * 255 // 319, y * 255 // 199, (x * y) % 256) for y in range(200) for x in range(320)])
im.save(sys.argv[1])
PY

# Prints "x y", a line per text given after the screenshot and the region "x0 y0 x1 y1", of the
# text's centre there, or "none" when it is not drawn there whole.
cat >"$work/find.py" <<'PY'
import sys
import cv2
import numpy as np
from PIL import Image
from drawn_text import drawn
x0, y0, x1, y1 = map(int, sys.argv[2].split())
grey = np.asarray(Image.open(sys.argv[1]).convert("L")).astype(np.float32)[y0:y1, x0:x1]
for text in sys.argv[3:]:
    t = drawn(text)
    _, best, _, (x, y) = cv2.minMaxLoc(cv2.matchTemplate(grey, t, cv2.TM_CCOEFF_NORMED))
    print("none" if best < 0.95 else f"{x0 + x + t.shape[1] // 2} {y0 + y + t.shape[0] // 2}")
PY
# The height of the Images list's heading, in the accent colour at the top of the right panel.
cat >"$work/heading.py" <<'PY'
import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert("RGB")
w, h = im.size
px = im.load()
rows = [y for y in range(70, h // 2) if any(px[x, y] == (138, 180, 255) for x in range(w - 250, w - 150))]
print(rows[0] if rows else "none")
PY
tests=$(cd "$(dirname "$0")" && pwd)
printf '#!/bin/sh\nPYTHONPATH=%s exec %s %s "$@"\n' "$tests" "$python" "$work/find.py" >"$work/find"
printf '#!/bin/sh\nexec %s %s "$@"\n' "$python" "$work/heading.py" >"$work/heading"
chmod +x "$work/find" "$work/heading"
export FIND="$work/find" HEADING="$work/heading"
find_texts() { "$FIND" "$@"; }

# Run under the virtual X server as `bash "$work/…sh" FILE`, with $EXE and $SHOTS set: a
# screenshot of the settled window before the click that matters ($SHOTS-0.png) and after it,
# settled again with the pointer where it clicked ($SHOTS-1.png).
start_program='"$EXE" "$1" >/dev/null 2>&1 &
pid=$!
window=$(xdotool search --sync --name "Vantolin 3.10.0" | head -n1)
xdotool mousemove --window "$window" 640 300
settle $pid
shot() { settle $pid; import -window "$window" "$1"; }
click() { xdotool mousemove --window "$window" "$1" "$2"; settle $pid; click_held $pid; }'
stop_program='kill $pid
wait $pid 2>/dev/null'

# 1. The first change, at 1440x900: the checkbox of "Reduce to a palette", inside the panel's margin.
{ cat "$(dirname "$0")/settle.sh"; echo "$start_program"; cat <<'INNER'
shot "$SHOTS-0.png"
read -r _ y <<<"$("$FIND" "$SHOTS-0.png" "0 60 300 860" "Reduce to a palette")"
[ "${y:-none}" != none ] && click 18 "$y"
shot "$SHOTS-1.png"
INNER
echo "$stop_program"; } >"$work/tick.sh"
(cd "$work" && EXE="$exe" SHOTS="$work/tick" VANTOLIN_SIZE=1440x900 timeout 120 "$xrun" bash "$work/tick.sh" "$work/photo.png")
[ -z "${VANTOLIN_KEEP_SHOTS:-}" ] || cp "$work"/tick-*.png "$VANTOLIN_KEEP_SHOTS/"
read -r _ ly <<<"$(find_texts "$work/tick-0.png" "0 60 300 860" "Reduce to a palette")"
if [ "${ly:-none}" = none ]; then
  fail "no 'Reduce to a palette' in the settings panel"
else
  [ "$(find_texts "$work/tick-0.png" "0 60 300 860" "Nothing is changed yet:")" != none ] ||
    fail "no 'Nothing is changed yet' note before the change"
  [ "$(find_texts "$work/tick-1.png" "0 60 300 860" "Nothing is changed yet:")" = none ] ||
    fail "the note is still there after the click: it did not land"
  read -r _ after_y <<<"$(find_texts "$work/tick-1.png" "0 60 300 860" "Reduce to a palette")"
  [ "${after_y:-none}" = "$ly" ] || fail "'Reduce to a palette' moved from y $ly to ${after_y:-nowhere} under the pointer"
fi

# 2. Selecting a model's texture in Images at 1280x720, with nothing selected before: the list's
# first row, under its heading.
{ cat "$(dirname "$0")/settle.sh"; echo "$start_program"; cat <<'INNER'
shot "$SHOTS-tabs.png"
read -r x y <<<"$("$FIND" "$SHOTS-tabs.png" "0 18 700 50" "Images")"
[ "${x:-none}" != none ] && click "$x" "$y"
xdotool mousemove --window "$window" 640 300
shot "$SHOTS-0.png"
top=$("$HEADING" "$SHOTS-0.png")
[ "$top" != none ] && click 1120 $((top + 30))
shot "$SHOTS-1.png"
INNER
echo "$stop_program"; } >"$work/pick.sh"
(cd "$work" && EXE="$exe" SHOTS="$work/pick" VANTOLIN_SIZE=1280x720 timeout 120 "$xrun" bash "$work/pick.sh" "$box")
[ -z "${VANTOLIN_KEEP_SHOTS:-}" ] || cp "$work"/pick-*.png "$VANTOLIN_KEEP_SHOTS/"
before=$("$HEADING" "$work/pick-0.png")
if [ "$before" = none ]; then
  fail "no Images heading in the list panel"
else
  [ "$(find_texts "$work/pick-0.png" "0 18 1280 110" "Save as…")" != none ] || fail "an image was selected before the click"
  [ "$(find_texts "$work/pick-1.png" "0 18 1280 110" "Save as PNG…")" != none ] || fail "the click selected no image"
  after=$("$HEADING" "$work/pick-1.png")
  [ "$after" = "$before" ] || fail "selecting moved the list from y $before to $after"
fi

# 3. SDF's Save in view, above the console, without scrolling.
for size in 1440x900 1280x720; do
  out=$(cd "$work" && VANTOLIN_COMMANDS="app.import $work/photo.png; image.select 1; app.workspace sdf; app.wait" \
        VANTOLIN_SCREENSHOT="$work/sdf-$size.png" VANTOLIN_SIZE=$size timeout 90 "$xrun" "$exe")
  [ -f "$work/sdf-$size.png" ] || { fail "no SDF screenshot at $size: $out"; continue; }
  [ -z "${VANTOLIN_KEEP_SHOTS:-}" ] || cp "$work/sdf-$size.png" "$VANTOLIN_KEEP_SHOTS/"
  height=${size#*x}
  read -r console_x console_y <<<"$(find_texts "$work/sdf-$size.png" "0 0 200 $height" "Console")"
  read -r save_x save_y <<<"$(find_texts "$work/sdf-$size.png" "0 40 320 $height" "Save PNG…")"
  if [ "${save_x:-none}" = none ]; then
    fail "no whole 'Save PNG…' in the SDF panel at $size"
  elif [ "${console_y:-none}" != none ] && [ "$save_y" -ge "$console_y" ]; then
    fail "'Save PNG…' at y $save_y is under the console at $size"
  fi
done

if [ $failures -eq 0 ]; then echo "steady rows window tests passed"; else exit 1; fi
