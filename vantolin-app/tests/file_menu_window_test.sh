#!/usr/bin/env bash
# File ▸ Open… clicked in the real window with xdotool. The dialog holds the window while it is up,
# so the screen shows the last frame drawn before it: a stand-in zenity that waits takes a picture
# of the screen, which must no longer hold the File menu.
. "$(dirname "$0")/program_preamble.sh" "$1"
need_tools xdotool import "$python"
"$python" -c 'import PIL, numpy, cv2' || { echo "FAIL: Debian's python3 with PIL, numpy and cv2 is needed (scripts/install-deps.sh)"; exit 1; }

# The stand-in: waits a moment, as a user reading the dialog would, takes the picture, records its
# arguments and cancels.
mkdir -p "$work/bin"
cat >"$work/bin/zenity" <<'ZENITY'
#!/bin/sh
sleep 1
import -window root "$SHOTS/during.png"
printf '%s\0' "$@" >"$SHOTS/args"
exit 1
ZENITY
chmod +x "$work/bin/zenity"

# Prints "x y" of the centre of the label $2 in the screenshot $1 when it is drawn there, else
# nothing; matched as the window draws it (drawn_text.py), within the part of the screen left of x
# = $3 and above y = $4 when those are given (the menu, under File, and not the top bar's Open…).
cat >"$work/find.py" <<'PY'
import os, sys
sys.path.insert(0, os.environ["TESTS_DIR"])
import cv2
import numpy as np
from PIL import Image
from drawn_text import drawn
grey = np.asarray(Image.open(sys.argv[1]).convert("L")).astype(np.float32)
if len(sys.argv) > 4:
    grey = grey[: int(sys.argv[4]), : int(sys.argv[3])]
t = drawn(sys.argv[2])
_, best, _, (x, y) = cv2.minMaxLoc(cv2.matchTemplate(grey, t, cv2.TM_CCOEFF_NORMED))
if best >= 0.9:
    print(x + t.shape[1] // 2, y + t.shape[0] // 2)
PY
export TESTS_DIR=$(cd "$(dirname "$0")" && pwd)
find_label() { "$python" "$work/find.py" "$@"; }

cat "$(dirname "$0")/settle.sh" - >"$work/open.sh" <<'INNER'
find_label() { "$PYTHON" "$SHOTS/find.py" "$@"; }
"$EXE" >/dev/null 2>&1 &
pid=$!
xdotool search --sync --name "Vantolin 3.10.0" >/dev/null
settle $pid
import -window root "$SHOTS/bar.png"
read -r x y <<<"$(find_label "$SHOTS/bar.png" File)"
if [ -n "$x" ]; then
  xdotool mousemove "$x" "$y"
  settle $pid
  click_held $pid
  import -window root "$SHOTS/menu.png"
  read -r x y <<<"$(find_label "$SHOTS/menu.png" "Open…" 400 300)"
  if [ -n "$x" ]; then
    xdotool mousemove "$x" "$y"
    settle $pid
    click_held $pid
    for _ in $(seq 600); do [ -s "$SHOTS/args" ] && break; sleep 0.1; done
  fi
fi
kill $pid
wait $pid 2>/dev/null
INNER
(cd "$work" && EXE="$exe" SHOTS="$work" PYTHON="$python" PATH="$work/bin:$PATH" VANTOLIN_SIZE=1280x800 timeout 180 "$xrun" bash "$work/open.sh")

[ -n "$(find_label "$work/bar.png" File 2>/dev/null)" ] || fail "no File menu in the window"
[ -n "$(find_label "$work/menu.png" "Open Scene Bundle…" 400 300 2>/dev/null)" ] || fail "a click on File showed no menu"
if [ ! -s "$work/args" ]; then
  fail "File ▸ Open… started no dialog program"
else
  mapfile -d '' args <"$work/args"
  [ "${args[0]}" = --file-selection ] || fail "File ▸ Open… gave the dialog: ${args[*]}"
  [ -f "$work/during.png" ] || fail "the stand-in took no picture"
  [ -z "$(find_label "$work/during.png" "Open Scene Bundle…" 400 300)" ] || fail "the File menu stays drawn behind the Open dialog"
fi

if [ $failures -eq 0 ]; then echo "file menu window tests passed"; else exit 1; fi
