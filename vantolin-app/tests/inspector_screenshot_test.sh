#!/usr/bin/env bash
# The Images inspector in the real window: a PNG opened and selected by the unattended script shows
# its section headings in the left panel, below the "nothing is changed yet" note until a palette
# change, after which the note is gone and the headings move up.
set -uo pipefail
exe=$(realpath "$1")
xrun=$(cd "$(dirname "$0")/../.." && pwd)/scripts/with-xvfb.sh
python=/usr/bin/python3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$python" -c 'import PIL' || { echo "FAIL: Debian's python3 with PIL is needed (scripts/install-deps.sh)"; exit 1; }

"$python" - "$work/photo.png" <<'PY' || { echo "FAIL: could not write the fixture"; exit 1; }
import sys
from PIL import Image
im = Image.new("RGBA", (320, 200))
im.putdata([(x * 255 // 319, y * 255 // 199, 128, 255) for y in range(200) for x in range(320)])
im.save(sys.argv[1])
PY

# $1 the script's extra commands, $2 the screenshot.
run() {
  local out
  out=$(cd "$work" && VANTOLIN_COMMANDS="app.import $work/photo.png; image.select 1; $1 app.wait" \
    VANTOLIN_SCREENSHOT="$2" VANTOLIN_SIZE=1280x900 timeout 60 "$xrun" "$exe")
  local rc=$?
  [ $rc -eq 0 ] || { echo "FAIL: the run exited $rc"; exit 1; }
  [ -f "$2" ] || { echo "FAIL: no screenshot"; exit 1; }
  grep -q "Selected photo.png." <<<"$out" || { echo "FAIL: the image was not selected: $out"; exit 1; }
  grep -q "^Idle." <<<"$out" || { echo "FAIL: app.wait did not answer: $out"; exit 1; }
}
run "" "$work/untouched.png"
run "palette.set --size 16;" "$work/reduced.png"
[ -z "${VANTOLIN_KEEP_SHOT:-}" ] || cp "$work/reduced.png" "$VANTOLIN_KEEP_SHOT"

# Headings are the accent colour (138, 180, 255); the left panel is 264 points wide and starts
# below the menu bar, the top bar (two lines at this width) and the before/after strip, whose
# BEFORE label is of the same colour.
"$python" - "$work/untouched.png" "$work/reduced.png" <<'PY'
import sys
from PIL import Image
def headings(path):
    im = Image.open(path).convert("RGB")
    px = im.load()
    rows = [y for y in range(115, im.size[1]) if any(px[x, y] == (138, 180, 255) for x in range(0, 250))]
    bands = []
    for y in rows:
        if bands and y - bands[-1][1] <= 2:
            bands[-1][1] = y
        else:
            bands.append([y, y])
    return bands
untouched, reduced = headings(sys.argv[1]), headings(sys.argv[2])
for name, bands in (("untouched", untouched), ("reduced", reduced)):
    if len(bands) < 4:
        sys.exit(f"FAIL: {name}: {len(bands)} headings in the left panel, at {bands}")
# The note takes three or more lines above the first heading while nothing is changed.
if not untouched[0][0] >= reduced[0][0] + 40:
    sys.exit(f"FAIL: first heading at {untouched[0][0]} untouched and {reduced[0][0]} after a change")
print(f"headings untouched {untouched}; after the palette change {reduced}")
PY
