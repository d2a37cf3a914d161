#!/usr/bin/env bash
# The EnvMaps and SDF workspaces in the real window: a 1024 × 512 Radiance HDR that ImageMagick
# made, imported by the script, shows in EnvMaps as a 6:1 row of cube faces with its result line,
# and in SDF as its 2:1 alpha-tested preview (an opaque map is all inside). The second argument
# picks one workspace, so that each runs as a test of its own; with none, both run.
set -uo pipefail
exe=$(realpath "$1")
workspaces=${2:-envmaps sdf}
xrun=$(cd "$(dirname "$0")/../.." && pwd)/scripts/with-xvfb.sh
python=/usr/bin/python3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
command -v convert >/dev/null || fail "ImageMagick's convert is needed (scripts/install-deps.sh)"
"$python" -c 'import PIL' || fail "Debian's python3 with PIL is needed (scripts/install-deps.sh)"
convert -size 1024x512 gradient:'#ffe0a0-#1030a0' "$work/sky.hdr" || fail "could not write the fixture"

for ws in $workspaces; do
  out=$(cd "$work" && VANTOLIN_COMMANDS="app.import $work/sky.hdr; image.select 1; app.workspace $ws; app.wait" \
        VANTOLIN_SCREENSHOT="$work/$ws.png" VANTOLIN_SIZE=1280x800 timeout 90 "$xrun" "$exe")
  rc=$?
  [ $rc -eq 0 ] || fail "the $ws run exited $rc: $out"
  [ -f "$work/$ws.png" ] || fail "no $ws screenshot"
  [ -z "${VANTOLIN_KEEP_SHOTS:-}" ] || cp "$work/$ws.png" "$VANTOLIN_KEEP_SHOTS/$ws.png"
  grep -q "Selected sky.hdr." <<<"$out" || fail "$ws: the image was not selected: $out"
done

# The picture in the centre: the bounding box of what is not the view's background, beside the
# 300-point settings panel, below the top bar and above the console, and its proportions.
"$python" - "$work" $workspaces <<'PY'
import os
import sys
from PIL import Image

def picture(path):
    im = Image.open(path).convert("RGB")
    px = im.load()
    w, h = im.size
    hits = [(x, y) for y in range(60, 560, 2) for x in range(320, w - 8, 2) if sum(px[x, y]) > 120]
    if not hits:
        sys.exit(f"FAIL: {path}: nothing drawn in the centre")
    xs, ys = [p[0] for p in hits], [p[1] for p in hits]
    return im, min(xs), min(ys), max(xs), max(ys)

def envmaps():
    im, x0, y0, x1, y1 = picture(os.path.join(sys.argv[1], "envmaps.png"))
    ratio = (x1 - x0 + 2) / (y1 - y0 + 2)
    if not 5.7 <= ratio <= 6.3:
        sys.exit(f"FAIL: EnvMaps shows {x1 - x0}x{y1 - y0} at ({x0}, {y0}), not a 6:1 row of faces")
    # +Y, the third face, looks at the bright top of the sky; −Y, the fourth, at its dark blue bottom.
    face = (x1 - x0) / 6
    cy = (y0 + y1) // 2
    top = im.getpixel((int(x0 + 2.5 * face), cy))
    bottom = im.getpixel((int(x0 + 3.5 * face), cy))
    if not (sum(top) > sum(bottom) + 150 and bottom[2] > bottom[0]):
        sys.exit(f"FAIL: the +Y face {top} is not brighter than the blue −Y face {bottom}")
    print(f"EnvMaps: a {x1 - x0}x{y1 - y0} row, +Y {top}, −Y {bottom}")

def sdf():
    im, x0, y0, x1, y1 = picture(os.path.join(sys.argv[1], "sdf.png"))
    ratio = (x1 - x0 + 2) / (y1 - y0 + 2)
    if not 1.9 <= ratio <= 2.1:
        sys.exit(f"FAIL: SDF shows {x1 - x0}x{y1 - y0}, not the 2:1 field")
    middle = im.getpixel(((x0 + x1) // 2, (y0 + y1) // 2))
    if middle != (240, 240, 240):
        sys.exit(f"FAIL: the preview's middle is {middle}, not the shape's (240, 240, 240)")
    print(f"SDF: a {x1 - x0}x{y1 - y0} preview, shape {middle}")

for ws in sys.argv[2:]:
    {'envmaps': envmaps, 'sdf': sdf}[ws]()
PY
