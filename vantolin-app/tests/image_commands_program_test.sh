#!/usr/bin/env bash
# The image list commands in the whole program under a virtual X server, driven by the
# unattended script, on files made by ImageMagick.
set -uo pipefail
exe=$(realpath "$1")
xrun=$(cd "$(dirname "$0")/../.." && pwd)/scripts/with-xvfb.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
has_line() { echo "$out" | grep -qxF -- "$1" || fail "no line '$1' in:"$'\n'"$out"; }

command -v convert >/dev/null || { echo "FAIL: ImageMagick's convert is missing (scripts/install-deps.sh installs it)"; exit 1; }
convert -size 2x2 xc:red "$work/a.png"
convert -size 5x3 gradient:white-black "$work/b.png"
echo notes >"$work/notes.txt"
a_size=$(stat -c %s "$work/a.png")
b_size=$(stat -c %s "$work/b.png")
big=1234567890123456789012345

script="image.import $work/a.png; image.import $work/b.png; image.list; image.select A.PNG; image.list"
script+="; image.select IMG1; image.select 0; image.select 3; image.select $big"
script+="; image.remove 1; image.list; image.import $work/notes.txt; image.list"
out=$(cd "$work" && VANTOLIN_COMMANDS="$script" timeout 60 "$xrun" "$exe")
rc=$?
[ $rc -eq 3 ] || fail "the script, with its refused selections and import, exited $rc"
has_line "Loaded a.png as img1."
has_line "Loaded b.png as img2."
has_line "  1. a.png — PNG 2×2, $a_size B"
has_line "  2. b.png — PNG 5×3, $b_size B"
has_line "Selected a.png."
has_line "* 1. a.png — PNG 2×2, $a_size B"
has_line 'ERROR image.select: no image matching "IMG1"'
for index in 0 3 $big; do has_line "ERROR image.select: image index $index out of range (1–2)"; done
has_line "Removed a.png."
has_line "* 1. b.png — PNG 5×3, $b_size B"
has_line "ERROR image.import: Could not import $work/notes.txt: notes.txt is not an image this tool reads — PNG, TGA, JPEG, WebP or ZORB."
# Only the selected line is marked, and after the removal b.png is the only image.
[ "$(echo "$out" | grep -c '^\* ')" -eq 3 ] || fail "the selection marks:"$'\n'"$out"
[ "$(echo "$out" | grep -c '^  1\. a\.png')" -eq 1 ] || fail "a.png listed unselected more than once:"$'\n'"$out"

if [ $failures -eq 0 ]; then echo "image command program tests passed"; else exit 1; fi
