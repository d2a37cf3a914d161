#!/usr/bin/env bash
# The export commands in the whole program under a virtual X server, with a stand-in zenity on
# PATH answering the save and folder dialogs; the written files are read by ImageMagick and cmp.
. "$(dirname "$0")/program_preamble.sh" "$1"
need_tools convert compare identify cmp "$python"

# A stand-in zenity: records that it ran, then answers $ZENITY_ANSWER, or cancels when it is empty.
mkdir -p "$work/bin" "$work/out"
cat >"$work/bin/zenity" <<'ZENITY'
#!/bin/sh
printf '%s\0' "$@" >>"$ZENITY_ARGS"
[ -n "$ZENITY_ANSWER" ] || exit 1
printf '%s\n' "$ZENITY_ANSWER"
ZENITY
chmod +x "$work/bin/zenity"
# Runs one script with the dialog answering $1; the output is in $out. The program must exit with
# $3 (default 0): 3 when a command of the script failed.
run() {
  rm -f "$work/args"
  out=$(cd "$work" && ZENITY_ARGS="$work/args" ZENITY_ANSWER="$1" PATH="$work/bin:$PATH" VANTOLIN_COMMANDS="$2" \
    timeout 90 "$xrun" "$exe")
  local rc=$?
  [ $rc -eq "${3:-0}" ] || fail "the script '$2' exited $rc, not ${3:-0}"
}
# The program's size text for a byte count: "N B", or KiB with one decimal, ties away from zero.
size_text() {
  "$python" -c 'import sys, decimal as d
n = int(sys.argv[1])
print(f"{n} B" if n < 1024 else str(d.Decimal(n / 1024).quantize(d.Decimal("0.1"), d.ROUND_HALF_UP)) + " KB")' "$1"
}

# ImageMagick 6 keeps a bottom-left TGA's rows as stored and only tags the orientation: t.tga is
# written top-left, and the bottom-left b.tga is compared once turned upright.
convert -seed 4 -size 64x48 plasma: -depth 8 -colors 200 -orient TopLeft "$work/t.tga"
convert "$work/t.tga" -orient BottomLeft "$work/b.tga"
convert -size 16x12 gradient:red-blue -depth 8 "$work/u.png"
convert -seed 3 -size 512x512 plasma: -depth 8 "$work/photo.png"
convert -seed 2 -size 64x64 plasma: -colors 16 PNG8:"$work/s.png"

# A TGA saved as PNG keeps every pixel, whichever corner its rows start from.
for tga in t b; do
  run "$work/out/$tga.png" "app.import $work/$tga.tga; app.wait; export.png"
  has_line "Saved $work/out/$tga.png."
  [ "$(identify -format '%m' "$work/out/$tga.png")" = PNG ] || fail "export.png of $tga.tga did not write a PNG"
  convert "$work/$tga.tga" -auto-orient "$work/out/$tga-upright.png"
  [ "$(compare -metric AE "$work/out/$tga-upright.png" "$work/out/$tga.png" null: 2>&1)" = 0 ] ||
    fail "the PNG differs from $tga.tga"
done
[ "$(compare -metric AE "$work/t.tga" "$work/out/t.png" null: 2>&1)" = 0 ] || fail "the PNG differs from t.tga"

# An unchanged PNG is saved as the very file; a cancelled dialog writes nothing.
run "$work/out/u.png" "app.import $work/u.png; app.wait; export.save"
has_line "Saved $work/out/u.png — the file as it is, $(size_text "$(stat -c %s "$work/u.png")")."
cmp -s "$work/u.png" "$work/out/u.png" || fail "the saved PNG is not the source's bytes"
run "" "app.import $work/u.png; app.wait; export.save"
has_line "Save cancelled."
[ -s "$work/args" ] || fail "the cancelled save opened no dialog"

# A photo cannot be a ZORB: the reasons are listed, no dialog opens, and the script fails.
run "$work/out/photo.zorb" "app.import $work/photo.png; app.wait; export.zorb" 3
has_line "ERROR export.zorb: Not writable as ZORB:"
grep -q '^  - ' <<<"$out" || fail "no reasons under 'Not writable as ZORB:':"$'\n'"$out"
[ ! -e "$work/args" ] || fail "export.zorb of a photo opened a dialog"
[ ! -e "$work/out/photo.zorb" ] || fail "export.zorb of a photo wrote a file"

# A 16-colour 64×64 image fits; the size zorb.check tells is the size export.zorb writes.
run "$work/out/s.zorb" "app.import $work/s.png; app.wait; zorb.check; export.zorb"
has_line "Saved $work/out/s.zorb."
[ -s "$work/out/s.zorb" ] || fail "export.zorb wrote no file"
[ -s "$work/out/s.zorb" ] && has_line "ZORB ready — $(size_text "$(stat -c %s "$work/out/s.zorb")")."
has_line "The same image as PNG (the output format): $(size_text "$(stat -c %s "$work/s.png")")."

# export.all writes one file per image into the folder the dialog gives.
mkdir -p "$work/out/all"
run "$work/out/all" "app.import $work/s.png; app.import $work/u.png; app.wait; export.all"
has_line "2 written into $work/out/all."
[ "$(ls "$work/out/all" | wc -l)" -eq 2 ] || fail "export.all wrote: $(ls "$work/out/all")"
[ "$(identify -format '%m %wx%h' "$work/out/all/s.png" 2>&1)" = "PNG 64x64" ] || fail "all/s.png is not the 64x64 PNG"
[ "$(identify -format '%m %wx%h' "$work/out/all/u.png" 2>&1)" = "PNG 16x12" ] || fail "all/u.png is not the 16x12 PNG"

# A regular file named as the folder takes nothing: the answer counts the failure and the script
# ends 3, so that an unattended run cannot take an empty export for a done one.
printf 'x' >"$work/out/plain"
run "$work/out/plain" "app.import $work/s.png; app.wait; export.all" 3
has_line "ERROR export.all: 0 written into $work/out/plain, 1 failed."
has_line "  s.png: Not a directory"
[ "$(cat "$work/out/plain")" = x ] || fail "export.all changed the file named as its folder"

# export.all into the folder the images came from, named through a link: no source is written
# over, each result goes under the next free name.
mkdir -p "$work/src"
for n in a b c; do convert -seed 5 -size 32x32 plasma: -depth 8 "$work/src/$n.png"; done
sources=$(cd "$work/src" && sha256sum a.png b.png c.png)
ln -s "$work/src" "$work/link"
run "$work/link" "app.import $work/src/a.png; app.import $work/src/b.png; app.import $work/src/c.png; \
resize.set --lockAspect false --width 8 --height 8; app.wait; export.all"
has_line "3 written into $work/link."
[ "$(cd "$work/src" && sha256sum a.png b.png c.png)" = "$sources" ] || fail "export.all wrote over its sources"
for n in a b c; do
  [ "$(identify -format '%wx%h' "$work/src/$n-2.png" 2>&1)" = 8x8 ] || fail "src/$n-2.png is not the 8x8 result"
done

if [ $failures -eq 0 ]; then echo "export program tests passed"; else exit 1; fi
