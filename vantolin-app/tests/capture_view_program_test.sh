#!/usr/bin/env bash
# capture.region and the view commands in the whole program under a virtual X server, driven by
# the unattended script; the captured PNGs are read by pngcheck, ImageMagick and PIL.
. "$(dirname "$0")/program_preamble.sh" "$1"
need_tools convert compare identify pngcheck "$python"
# Runs one script with its captures written into $work/$1; the output is in $out. The run must end
# with status $3: 0, or 3 for a script with a failure in it.
run() {
  mkdir -p "$work/$1"
  out=$(cd "$work" && VANTOLIN_COMMANDS_OUT="$work/$1" VANTOLIN_COMMANDS="$2" timeout 90 "$xrun" "$exe")
  local rc=$?
  [ $rc -eq "${3:-0}" ] || fail "the $1 script exited $rc"
}
ae() { compare -metric AE "$1" "$2" null: 2>&1; }

# A 2048² result magnified 4×: the size budget crops the centre, it never scales down.
convert -seed 5 -size 2048x2048 plasma: -depth 8 "$work/r.png"
run big "app.import $work/r.png; app.wait; capture.region --zoom 4"
has_line "after: 192×192 at (928,928) of 2048×2048 · 4× nearest · CROPPED to fit the size budget (never downscaled)"
has_line "  image 768×768 → $work/big/capture.png"
pngcheck -q "$work/big/capture.png" >/dev/null || fail "pngcheck: $(pngcheck "$work/big/capture.png")"
[ "$(identify -format '%wx%h' "$work/big/capture.png")" = 768x768 ] || fail "the capture is not 768x768"
convert "$work/r.png" -crop 192x192+928+928 +repage -scale 400% "$work/big/expected.png"
[ "$(ae "$work/big/capture.png" "$work/big/expected.png")" = 0 ] || fail "the 4× capture differs from ImageMagick's"

# An unchanged group captures its source; after a 4-colour palette the before side still does,
# and the after side holds at most 4 colours.
convert -seed 9 -size 64x48 plasma: -depth 8 "$work/s.png"
run plain "app.import $work/s.png; app.wait; capture.region"
has_line "after: 64×48 at (0,0) of 64×48 · 1:1"
[ "$(ae "$work/plain/capture.png" "$work/s.png")" = 0 ] || fail "the unchanged capture differs from the source"
run before "app.import $work/s.png; palette.set --size 4; app.wait; capture.region --side before"
has_line "before: 64×48 at (0,0) of 64×48 · 1:1"
[ "$(ae "$work/before/capture.png" "$work/s.png")" = 0 ] || fail "the before capture differs from the source"
run after "app.import $work/s.png; palette.set --size 4; app.wait; capture.region"
has_line "after: 64×48 at (0,0) of 64×48 · 1:1"
colours=$("$python" - "$work/s.png" "$work/after/capture.png" <<'PY'
import sys
from PIL import Image
for path in sys.argv[1:]:
    im = Image.open(path).convert("RGBA")
    print(len(set(im.getdata())), end=" ")
PY
)
read -r source_colours after_colours <<<"$colours"
[ "${source_colours:-0}" -gt 4 ] || fail "the source has only ${source_colours:-?} colours"
[ "${after_colours:-99}" -le 4 ] || fail "the after capture has ${after_colours:-?} colours"

# The view: nothing to show before an image opens; zoom and divider clamp; in Models the view
# answers for the 3D viewer, and its mode leaves the Images stage as it was.
script="view.zoom 100; app.import $work/s.png; view.zoom 100; view.split 1; view.background magenta; view.get"
script+="; app.workspace models; view.get; view.mode toggle; app.workspace images; view.get"
run view "$script" 3
has_line "ERROR view.zoom: no image loaded — the view has nothing to show"
has_line "Zoom 6400.0%."
has_line "Divider at 1.000."
has_line "ERROR view.get: the 3D viewer is not ready — open a .glb first"
has_line "Mode toggle."
gets=$(echo "$out" | grep -A5 -xF '> view.get' | grep -E '^(zoom|split|mode|background):')
expected=$'zoom:       6400.0%\nsplit:      1.000\nmode:       swipe\nbackground: magenta'
[ "$gets" = "$expected"$'\n'"$expected" ] || fail "the Images view after the Models toggle:"$'\n'"$out"

if [ $failures -eq 0 ]; then echo "capture and view program tests passed"; else exit 1; fi
