#!/usr/bin/env bash
# The Images stage in the real window: a 4 × 4 red PNG opened from the command line fills a
# 256-point block at the top zoom, crossed by the pixel grid, in the window's screenshot.
set -uo pipefail
exe=$(realpath "$1")
xrun=$(cd "$(dirname "$0")/../.." && pwd)/scripts/with-xvfb.sh
python=/usr/bin/python3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$python" -c 'import PIL' || { echo "FAIL: Debian's python3 with PIL is needed (scripts/install-deps.sh)"; exit 1; }

"$python" - "$work/red4x4.png" <<'PY' || { echo "FAIL: could not write the fixture"; exit 1; }
import sys
from PIL import Image
Image.new("RGB", (4, 4), (255, 0, 0)).save(sys.argv[1])
PY
(cd "$work" && VANTOLIN_SCREENSHOT="$work/shot.png" VANTOLIN_SIZE=1280x800 timeout 60 "$xrun" "$exe" red4x4.png >/dev/null)
rc=$?
[ $rc -eq 0 ] || { echo "FAIL: the run exited $rc"; exit 1; }
[ -f "$work/shot.png" ] || { echo "FAIL: no screenshot"; exit 1; }
[ -z "${VANTOLIN_KEEP_SHOT:-}" ] || cp "$work/shot.png" "$VANTOLIN_KEEP_SHOT"

# The red block: every pixel red or a grid line (255, 31, 31) (or two crossing), grid lines every 64 pixels, but
# where the divider and its handle cross its middle. The right panel's thumbnail is left out.
"$python" - "$work/shot.png" <<'PY'
import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert("RGB")
w, h = im.size
px = im.load()
RED, GRID, CROSSING = (255, 0, 0), (255, 31, 31), (255, 58, 58)  # two lines cross: 31 twice over
reds = [(x, y) for y in range(h) for x in range(w - 264) if px[x, y] in (RED, GRID, CROSSING)]
if not reds:
    sys.exit("FAIL: no red pixels")
x0, x1 = min(p[0] for p in reds), max(p[0] for p in reds)
y0, y1 = min(p[1] for p in reds), max(p[1] for p in reds)
# The block, and its last grid line just outside it.
if not (256 <= x1 - x0 + 1 <= 257 and 256 <= y1 - y0 + 1 <= 257):
    sys.exit(f"FAIL: red area {x1 - x0 + 1}x{y1 - y0 + 1} at ({x0}, {y0}), not 256 square")
mid_x, mid_y = x0 + 128, y0 + 128
def crossed(x, y):  # the divider's line and its round handle
    return abs(x - mid_x) <= 1 or (x - mid_x) ** 2 + (y - mid_y) ** 2 <= 14 ** 2
odd = [(x, y) for y in range(y0, y0 + 256) for x in range(x0, x0 + 256)
       if not crossed(x, y) and px[x, y] not in (RED, GRID, CROSSING)]
if odd:
    sys.exit(f"FAIL: {len(odd)} pixels of the block are neither red nor grid, e.g. {odd[0]} {px[odd[0]]}")
def is_grid_column(x):
    return all(px[x, y] in (GRID, CROSSING) for y in range(y0, y0 + 256) if not crossed(x, y))
def is_grid_row(y):
    return all(px[x, y] in (GRID, CROSSING) for x in range(x0, x0 + 256) if not crossed(x, y))
columns = [x for x in range(x0, x0 + 256) if abs(x - mid_x) > 1 and is_grid_column(x)]
rows = [y for y in range(y0, y0 + 256) if is_grid_row(y)]
if columns != [x0, x0 + 64, x0 + 192] or rows != [y0, y0 + 64, y0 + 128, y0 + 192]:
    sys.exit(f"FAIL: grid columns {columns}, rows {rows} for a block at ({x0}, {y0})")
print(f"red block at ({x0}, {y0}); grid columns {columns}, rows {rows}")
PY
