#!/usr/bin/env bash
# An animation-only clip of two animations and the character it plays on, opened from the command
# line under a virtual X server (the character first, so the clip's tab shows): the Animations screen posed at two times, with the joint lines.
# Each picture must show the posed figure in the centre, and the two poses must differ there.
. "$(dirname "$0")/program_preamble.sh" "$1"
need_tools "$python"
"$python" "$(dirname "$0")/make_walk_and_hero.py" "$work" || { echo "FAIL: could not write the fixtures"; exit 1; }

shoot() {  # time, picture
  out=$(cd "$work" && VANTOLIN_COMMANDS="app.wait; app.status" VANTOLIN_ANIMATION=0 \
    VANTOLIN_TIME="$1" VANTOLIN_RIG=hero.glb VANTOLIN_BONES=1 VANTOLIN_SCREENSHOT="$2" VANTOLIN_SIZE=1280x800 \
    timeout 90 "$xrun" "$exe" hero.glb walk.glb)
  rc=$?
  [ $rc -eq 0 ] || fail "the run at $1 s exited $rc:"$'\n'"$out"
  has_line "showing: Animations"
  [ -f "$2" ] || fail "no screenshot at $1 s"
}
shoot 0.5 "$work/a.png"
shoot 1.5 "$work/b.png"
[ $failures -eq 0 ] || exit 1

# The central view lies between the 264-point side panels, above the strip and the tracks table;
# the figure is the warm colour of its material, the joint lines orange.
"$python" - "$work/a.png" "$work/b.png" <<'PY' || fail "the pictures do not show two poses of the figure"
import sys
import numpy as np
from PIL import Image
a = np.asarray(Image.open(sys.argv[1]).convert('RGB')).astype(int)
b = np.asarray(Image.open(sys.argv[2]).convert('RGB')).astype(int)
assert a.shape == b.shape, (a.shape, b.shape)
h, w, _ = a.shape
centre = (slice(int(h * 0.15), int(h * 0.6)), slice(int(w * 0.25), int(w * 0.75)))
for name, img in (('first', a), ('second', b)):
    c = img[centre]
    warm = (c[..., 0] > c[..., 2] + 40).sum()
    assert warm > 200, f'{name}: only {warm} warm pixels in the view'
diff = np.abs(a[centre] - b[centre]).sum(axis=2) > 30
assert diff.sum() > 100, f'the poses differ in only {diff.sum()} pixels'
PY
[ -z "${VANTOLIN_KEEP_SHOT:-}" ] || cp "$work/a.png" "$VANTOLIN_KEEP_SHOT"
[ -z "${VANTOLIN_KEEP_SHOT:-}" ] || cp "$work/b.png" "${VANTOLIN_KEEP_SHOT%.png}-2.png"
[ $failures -eq 0 ] || exit 1
echo "ok"
