#!/usr/bin/env bash
# The top bar in the real window with three PNGs open: its labels, found in the screenshot by
# matching each text as DejaVu Sans draws it, read in order at the default size on the two lines its
# items take at their widest, the Recipe and Profiles menus on the second, and wrap onto further
# lines, none cut, in a 560-point window.
set -uo pipefail
exe=$(realpath "$1")
xrun=$(cd "$(dirname "$0")/../.." && pwd)/scripts/with-xvfb.sh
python=/usr/bin/python3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
"$python" -c 'import PIL, numpy, cv2' || { echo "FAIL: Debian's python3 with PIL, numpy and cv2 is needed (scripts/install-deps.sh)"; exit 1; }

"$python" - "$work" <<'PY' || { echo "FAIL: could not write the fixtures"; exit 1; }
import sys
from PIL import Image
Image.new("RGB", (64, 48), (224, 72, 60)).save(f"{sys.argv[1]}/a.png")
Image.new("RGB", (32, 32), (60, 180, 224)).save(f"{sys.argv[1]}/b.png")
Image.new("RGB", (40, 56), (200, 200, 40)).save(f"{sys.argv[1]}/c.png")
PY

# $1 size ("" for the default), $2 screenshot, $3 expected number of lines ("many" for more than one).
check() {
  local size=$1 shot=$2 lines=$3
  (cd "$work" && env ${size:+VANTOLIN_SIZE=$size} VANTOLIN_SCREENSHOT="$shot" timeout 60 "$xrun" "$exe" a.png b.png c.png >/dev/null)
  local rc=$?
  [ $rc -eq 0 ] || { fail "the run at '${size:-default}' exited $rc"; return; }
  [ -f "$shot" ] || { fail "no screenshot at '${size:-default}'"; return; }
  [ -z "${VANTOLIN_KEEP_SHOT:-}" ] || cp "$shot" "${VANTOLIN_KEEP_SHOT%.png}-${size:-default}.png"
  PYTHONPATH="$(dirname "$0")" "$python" - "$shot" "$lines" <<'PY' || failures=$((failures + 1))
import sys
import cv2
import numpy as np
from PIL import Image
from drawn_text import drawn  # the text as the window draws it

shot = Image.open(sys.argv[1]).convert("RGB")
rgb = np.asarray(shot)
grey = np.asarray(shot.convert("L")).astype(np.float32)
top = grey[18:100, :]  # the bar, under the menu bar and above the compare strip

def find(text):
    t = drawn(text)
    score = cv2.matchTemplate(top, t, cv2.TM_CCOEFF_NORMED)
    _, best, _, (x, y) = cv2.minMaxLoc(score)
    return best, x, y + 18, t.shape[1], t.shape[0]

labels = ["VANTOLIN", "Images", "Sheets", "EnvMaps", "SDF", "Models", "Animations", "Scenes", "Open…",
          "Save as PNG…", "Save all…", "Swipe", "Toggle", "Fit", "1:1", "Backdrop: checker", "3 loaded", "Recipe",
          "Profiles"]
found, bad = [], []
for text in labels:
    best, x, y, w, h = find(text)
    if best < 0.95:
        bad.append(f"'{text}' not found (best {best:.2f} at {x}, {y})")
    elif x + w > rgb.shape[1]:
        bad.append(f"'{text}' cut at the right edge")
    else:
        found.append((text, x, y, w, h))
# Texts the bar must not show here: the matching tells them apart from those it shows.
for text in ["No images", "working…", "Save as…", "Save all as PNG…"]:
    best, x, y, _, _ = find(text)
    if best >= 0.95:
        bad.append(f"'{text}' drawn at ({x}, {y})")
if bad:
    sys.exit("FAIL: " + "; ".join(bad))

# The product label in the accent colour 8A B4 FF: its strongest pixels.
_, x, y, w, h = found[0]
box = rgb[y:y + h, x:x + w].reshape(-1, 3).astype(int)
core = box[box.sum(axis=1) >= box.sum(axis=1).max() - 30].mean(axis=0)
if np.abs(core - (138, 180, 255)).max() > 12:
    sys.exit(f"FAIL: 'VANTOLIN' is drawn in {core.round()}, not (138, 180, 255)")

# Lines of text top to bottom, each read left to right, give the labels in their order.
rows = []
for text, x, y, w, h in found:
    row = next((r for r in rows if abs(r[0] - y) <= 4), None)
    if row is None:
        rows.append(row := [y, []])
    row[1].append((x, text))
rows.sort()
read = [text for _, items in rows for _, text in sorted(items)]
if read != labels:
    sys.exit(f"FAIL: the bar reads {read}")
want = sys.argv[2]
if (want == "many" and len(rows) < 2) or (want != "many" and len(rows) != int(want)):
    sys.exit(f"FAIL: {len(rows)} lines of labels, not {want}: {[[t for _, t in sorted(r[1])] for r in rows]}")
print(f"{shot.width}x{shot.height}: " + " | ".join(" ".join(t for _, t in sorted(r[1])) for r in rows))
PY
}

check "" "$work/default.png" 2
check 560x800 "$work/narrow.png" many

if [ $failures -eq 0 ]; then echo "top bar screenshot tests passed"; else exit 1; fi
