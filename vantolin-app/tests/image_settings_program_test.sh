#!/usr/bin/env bash
# The image settings and channel commands in the whole program under a virtual X server, driven
# by the unattended script; captures and saved files are read by ImageMagick, PIL/numpy, webpinfo
# and dwebp, with a stand-in zenity answering the save dialogs. The second argument picks one part
# (the settings, or the outputs and channel splits), so that each runs as a test of its own.
. "$(dirname "$0")/program_preamble.sh" "$1"
parts=${2:-settings outputs}
need_tools convert compare identify webpinfo dwebp "$python"
"$python" -c 'import numpy, PIL' || { echo "FAIL: numpy or PIL is missing for $python"; exit 1; }

mkdir -p "$work/bin"
cat >"$work/bin/zenity" <<'ZENITY'
#!/bin/sh
[ -n "$ZENITY_ANSWER" ] || exit 1
printf '%s\n' "$ZENITY_ANSWER"
ZENITY
chmod +x "$work/bin/zenity"
# Runs one script, captures written into $work/$1 and a save dialog answering $3; output in $out.
# The run must end with status $4: 0, or 3 for a script with a failure in it.
run() {
  mkdir -p "$work/$1"
  out=$(cd "$work" && ZENITY_ANSWER="${3:-}" PATH="$work/bin:$PATH" VANTOLIN_COMMANDS_OUT="$work/$1" \
    VANTOLIN_COMMANDS="$2" timeout 90 "$xrun" "$exe")
  local rc=$?
  [ $rc -eq "${4:-0}" ] || fail "the $1 script exited $rc"
}
# Runs python on the arguments; its output is the check's verdict ("ok" or a reason).
check() {
  local verdict
  verdict=$("$python" - "$@" 2>&1)
  [ "$verdict" = ok ] || fail "$verdict"
}

convert -seed 7 -size 96x80 plasma: -depth 8 "$work/photo.png"
# A sprite on a clear border, half of it translucent.
convert -size 40x30 xc:none -fill 'rgba(200,40,10,1)' -draw 'rectangle 7,5 25,20' \
  -fill 'rgba(20,90,200,0.4)' -draw 'rectangle 12,9 30,24' -depth 8 PNG32:"$work/sprite.png"
# Every channel differs and no pixel is wholly clear, so a combine back must match exactly.
convert -size 24x16 gradient:red-blue \( -size 24x16 gradient:'rgb(60,60,60)-white' \) -alpha off \
  -compose CopyOpacity -composite -depth 8 PNG32:"$work/p.png"

part_settings() {
  # resize: the capture is the new size.
  run resize "app.import $work/photo.png; resize.set --lockAspect false --width 64 --height 32; app.wait; capture.region"
  has_line "Resize → 64×32, lanczos blend 0.45. Call app.wait before reading the result."
  [ "$(identify -format '%wx%h' "$work/resize/capture.png" 2>&1)" = 64x32 ] || fail "the resized capture is not 64x32"

  # A size past the pipeline's pixel cap: the program goes on, and later commands answer.
  run huge "app.import $work/photo.png; resize.set --width 100000 --height 100000; app.wait; resize.set --width 8; app.wait; capture.region"
  has_line "Resize → 100000×100000, lanczos blend 0.45. Call app.wait before reading the result."
  [ "$(identify -format '%wx%h' "$work/huge/capture.png" 2>&1)" = 8x7 ] || fail "after the refused size the capture is not 8x7"

  # crop: the automatic box is the one ImageMagick trims to.
  run crop "app.import $work/sprite.png; crop.set --mode auto --margin 0; app.wait; crop.get"
  # '%@' is the box -trim would keep (after a -trim it would describe the trimmed image).
  read -r w h x y < <(convert "$work/sprite.png" -format '%@' info: | tr 'x+' '  ')
  has_line "result:    ${w}×${h} at (${x}, ${y}) of 40×30"

  # alpha: binary leaves only clear and opaque pixels (the palette stage makes the cut); opaque
  # composites over the matte, so the clear border turns green.
  run binary "app.import $work/sprite.png; palette.set --enabled true; alpha.set --mode binary; app.wait; capture.region"
  check "$work/binary/capture.png" <<'PY'
import sys, numpy as np
from PIL import Image
a = np.asarray(Image.open(sys.argv[1]).convert("RGBA"))[..., 3]
print("ok" if set(np.unique(a)) <= {0, 255} and {0, 255} <= set(np.unique(a)) else f"binary alpha holds {np.unique(a)}")
PY
  run opaque "app.import $work/sprite.png; alpha.set --mode opaque --matte 00ff00; app.wait; capture.region"
  check "$work/sprite.png" "$work/opaque/capture.png" <<'PY'
import sys, numpy as np
from PIL import Image
src = np.asarray(Image.open(sys.argv[1]).convert("RGBA")).astype(int)
cap = np.asarray(Image.open(sys.argv[2]).convert("RGBA")).astype(int)
clear = src[..., 3] == 0
if (cap[..., 3] != 255).any(): print("opaque mode left alpha below 255")
elif not (cap[clear][:, :3] == [0, 255, 0]).all(): print("clear pixels are not green")
else: print("ok")
PY

  # channels: with no palette and no dither, the capture's green is the source's inverted.
  run invert "app.import $work/photo.png; palette.set --enabled false; dither.set --method none; channels.set --invertGreen; app.wait; capture.region"
  has_line "Channels: RGBA ← RGBA, invert G. Call app.wait before reading the result."
  check "$work/photo.png" "$work/invert/capture.png" <<'PY'
import sys, numpy as np
from PIL import Image
src = np.asarray(Image.open(sys.argv[1]).convert("RGBA")).astype(int)
cap = np.asarray(Image.open(sys.argv[2]).convert("RGBA")).astype(int)
ok = cap.shape == src.shape and (cap[..., 1] == 255 - src[..., 1]).all() and (cap[..., [0, 2, 3]] == src[..., [0, 2, 3]]).all()
print("ok" if ok else "the capture's green is not 255 minus the source's")
PY
}

part_outputs() {
  # output.set, then export.save writes the chosen format with its setting.
  run jpeg "app.import $work/photo.png; output.set --format jpeg --jpegQuality 50; app.wait; export.save" "$work/jpeg/o.jpg"
  [ "$(identify -format '%m %Q' "$work/jpeg/o.jpg" 2>&1)" = "JPEG 50" ] || fail "o.jpg: $(identify -format '%m %Q' "$work/jpeg/o.jpg" 2>&1)"
  run webp "app.import $work/photo.png; output.set --format webp --webpLossless true; app.wait; export.save" "$work/webp/o.webp"
  webpinfo "$work/webp/o.webp" 2>&1 | grep -q 'VP8L' || fail "o.webp is not lossless: $(webpinfo "$work/webp/o.webp" 2>&1)"
  dwebp -quiet "$work/webp/o.webp" -o "$work/webp/o.png" || fail "dwebp cannot decode o.webp"
  [ "$(compare -metric AE "$work/webp/o.png" "$work/photo.png" null: 2>&1)" = 0 ] || fail "the lossless WebP changed pixels"
  run tga "app.import $work/photo.png; output.set --format tga --tgaRle true; app.wait; export.save" "$work/tga/o.tga"
  [ "$(identify -format '%m %C' "$work/tga/o.tga" 2>&1)" = "TGA RLE" ] || fail "o.tga: $(identify -format '%m %C' "$work/tga/o.tga" 2>&1)"

  # image.split opens four grey images; p.r.png's capture is the source's red.
  run split "app.import $work/p.png; image.split; capture.region --target p.r.png"
  has_line "Opened img2, img3, img4, img5."
  check "$work/p.png" "$work/split/capture.png" <<'PY'
import sys, numpy as np
from PIL import Image
src = np.asarray(Image.open(sys.argv[1]).convert("RGBA")).astype(int)
cap = np.asarray(Image.open(sys.argv[2]).convert("RGBA")).astype(int)
ok = cap.shape == src.shape and all((cap[..., c] == src[..., 0]).all() for c in range(3)) and (cap[..., 3] == 255).all()
print("ok" if ok else "p.r.png is not the source's red as grey")
PY
  script="app.import $work/p.png; image.split; image.combine --red p.r.png --green p.g.png --blue p.b.png --alpha p.a.png"
  script+="; image.combine --red img3:x; app.wait; capture.region --target img6"
  run combine "$script" "" 3
  has_line "Opened p.combined.png as img6."
  has_line "ERROR image.combine: \"x\" is not a channel: r, g, b or a"
  [ "$(compare -metric AE "$work/combine/capture.png" "$work/p.png" null: 2>&1)" = 0 ] ||
    fail "the combined image differs from the source"
}

for part in $parts; do
  declare -F "part_$part" >/dev/null || { fail "no part named $part"; continue; }
  "part_$part"
done
if [ $failures -eq 0 ]; then echo "image settings program tests passed: $parts"; else exit 1; fi
