#!/usr/bin/env bash
# The whole program started with VANTOLIN_ON_MODEL over a model whose texture is open in Images:
# the Images stage shows the model in 3D with the processed texture (the profile's 32 colours,
# counted by PIL), and without a profile the texture as it came.
. "$(dirname "$0")/program_preamble.sh" "$1"
model=/usr/share/assimp/models/glTF2/BoxTextured-glTF-Binary/BoxTextured.glb
[ -f "$model" ] || { echo "FAIL: $model is missing (scripts/install-deps.sh installs assimp-testmodels)"; exit 1; }
"$python" -c 'import PIL, numpy' || { echo "FAIL: Debian's python3 with PIL and numpy is needed"; exit 1; }

# $1 the profile ("" for none), $2 the screenshot; prints the number of texel colours on the stage.
colours() {
  (cd "$work" && env ${1:+VANTOLIN_PROFILE=$1} VANTOLIN_ON_MODEL=1 VANTOLIN_IMAGE=1 VANTOLIN_FILTERING=point \
     VANTOLIN_MODELS_MODE=unlit VANTOLIN_SIZE=1440x900 VANTOLIN_SCREENSHOT="$2" timeout 90 "$xrun" "$exe" "$model" \
     >/dev/null 2>&1)
  [ -f "$2" ] || { echo 0; return; }
  "$python" - "$2" <<'PY'
import sys
import numpy as np
from PIL import Image
a = np.asarray(Image.open(sys.argv[1]).convert("RGB")).astype(int)
# The middle of the stage, where the box's front face is; pixels whose eight neighbours share
# their colour are whole texels (Point filtering, unlit), the bright ones the texture's.
a = a[250:650, 450:1000]
c = a[1:-1, 1:-1]
same = np.ones(c.shape[:2], bool)
for dy in (-1, 0, 1):
    for dx in (-1, 0, 1):
        same &= (a[1 + dy:a.shape[0] - 1 + dy, 1 + dx:a.shape[1] - 1 + dx] == c).all(axis=2)
same &= c.sum(axis=2) > 240
print(len({tuple(p) for p in c[same]}) if same.sum() > 20000 else 0)
PY
}

processed=$(colours texture-256 "$work/processed.png")
original=$(colours "" "$work/original.png")
[ -z "${VANTOLIN_KEEP_SHOT:-}" ] || cp "$work/processed.png" "$VANTOLIN_KEEP_SHOT"
[ "$processed" -ge 4 ] && [ "$processed" -le 32 ] || fail "the processed texture shows $processed colours, not 4 to 32"
[ "$original" -gt 32 ] || fail "the texture as it came shows $original colours, not more than 32"

if [ $failures -eq 0 ]; then echo "On model program test passed"; else exit 1; fi
