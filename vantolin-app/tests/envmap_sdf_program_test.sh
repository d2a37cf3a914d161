#!/usr/bin/env bash
# The environment-map and distance-field commands in the whole program under a virtual X server,
# driven by the unattended script: an equirect made with numpy converted to a row cubemap and saved
# as OpenEXR and Radiance HDR, and a disc's distance field saved, previewed and refused.
. "$(dirname "$0")/program_preamble.sh" "$1"
need_tools identify exrheader pngcheck "$python"

"$python" - "$work" <<'PY'
import sys
import numpy as np
from PIL import Image, ImageDraw
work = sys.argv[1]
y, x = np.mgrid[0:1024, 0:2048]
sky = np.stack([x * 255 // 2047, y * 255 // 1023, (x ^ y) & 255], axis=-1).astype(np.uint8)
Image.fromarray(sky, "RGB").save(work + "/sky.png")
disc = Image.new("RGBA", (64, 64), (0, 0, 0, 0))
ImageDraw.Draw(disc).ellipse((12, 12, 51, 51), fill=(255, 255, 255, 255))
disc.save(work + "/disc.png")
PY
cp "$work/disc.png" "$work/disc-before.png"

script="image.import $work/sky.png; image.select sky.png; env.set --to cube --toLayout row --size 256; env.save $work/c.exr"
script+="; env.save $work/c.hdr; env.info; image.import $work/disc.png; image.select disc.png"
script+="; sdf.set --enabled true --output grey16; sdf.save $work/d.png; sdf.preview --zoom 64"
script+="; sdf.set --output plane; sdf.save $work/p.png; sdf.set --output grey8; sdf.save $work/disc.png"
out=$(cd "$work" && VANTOLIN_COMMANDS="$script" timeout 120 "$xrun" "$exe")
rc=$?
[ $rc -eq 3 ] || fail "the script, with its two refused saves, exited $rc:"$'\n'"$out"

# The cubemap as OpenEXR and Radiance HDR.
has_line "Saved $work/c.exr ($(stat -c %s "$work/c.exr" 2>/dev/null) bytes)."
header=$(exrheader "$work/c.exr" 2>&1)
echo "$header" | grep -q 'dataWindow (type box2i): (0 0) - (1535 255)' || fail "c.exr data window:"$'\n'"$header"
for channel in A B G R; do
  echo "$header" | grep -qE "^ +$channel, 16-bit floating-point" || fail "c.exr has no half $channel:"$'\n'"$header"
done
[ "$(identify -format '%m %wx%h' "$work/c.hdr" 2>&1)" = "HDR 1536x256" ] || fail "c.hdr: $(identify "$work/c.hdr" 2>&1)"
echo "$out" | grep -qF "in:  sky.png 2048×1024 — Equirectangular (by its proportions)" || fail "env.info:"$'\n'"$out"

# The disc's 16-bit field.
bytes=$(stat -c %s "$work/d.png" 2>/dev/null)
has_line "Saved $work/d.png ($bytes bytes)."
pngcheck -q "$work/d.png" >/dev/null || fail "pngcheck: $(pngcheck "$work/d.png" 2>&1)"
[ "$(identify -format '%z' "$work/d.png" 2>&1)" = 16 ] || fail "d.png depth: $(identify -format '%z' "$work/d.png" 2>&1)"
has_line "64×64 field at 32× (2048×2048), threshold 0.5, softness 0"
colours=$("$python" -c "
import sys
from PIL import Image
print(sorted(set(Image.open(sys.argv[1]).convert('RGB').getdata())))" "$work/sdf-preview.png" 2>&1)
[ "$colours" = "[(24, 26, 32), (240, 240, 240)]" ] || fail "sdf-preview.png colours: $colours"

# Refusals: a plane writes nothing, and the disc's own file is left as it was.
has_line "ERROR sdf.save: The output is a ZORB SDF plane: it ships with the image — save the image from Images as ZORB."
[ ! -e "$work/p.png" ] || fail "p.png was written for a plane"
echo "$out" | grep -q "^ERROR sdf.save: could not write $work/disc.png: " || fail "the source's save:"$'\n'"$out"
cmp -s "$work/disc.png" "$work/disc-before.png" || fail "disc.png was changed"

if [ $failures -eq 0 ]; then echo "environment-map and distance-field program tests passed"; else exit 1; fi
