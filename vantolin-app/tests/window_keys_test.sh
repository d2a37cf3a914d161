#!/usr/bin/env bash
# The whole program under a virtual X server, driven by xdotool: Ctrl+O asks the dialog program
# for the Open dialog, and the About window shows its logo at most 240 pixels wide.
. "$(dirname "$0")/program_preamble.sh" "$1"
need_tools xdotool "$python"

# A stand-in zenity: records its arguments, NUL-separated, and cancels.
mkdir -p "$work/bin"
cat >"$work/bin/zenity" <<'ZENITY'
#!/bin/sh
printf '%s\0' "$@" >"$ZENITY_ARGS"
exit 1
ZENITY
chmod +x "$work/bin/zenity"

cat "$(dirname "$0")/settle.sh" - >"$work/keys.sh" <<'INNER'
"$1" >/dev/null 2>&1 &
pid=$!
window=$(xdotool search --sync --name "Vantolin 3.10.0" | head -n1)
# No window manager: the keyboard goes to the window under the pointer.
xdotool mousemove --window "$window" 640 400
settle $pid
keys_held $pid ctrl+o
for _ in $(seq 600); do [ -s "$ZENITY_ARGS" ] && break; sleep 0.1; done
kill $pid
wait $pid 2>/dev/null
INNER
ZENITY_ARGS="$work/args" PATH="$work/bin:$PATH" VANTOLIN_SIZE=1280x800 timeout 120 "$xrun" bash "$work/keys.sh" "$exe"
if [ ! -s "$work/args" ]; then
  fail "Ctrl+O started no dialog program"
else
  mapfile -d '' args <"$work/args"
  expected=(--file-selection --no-markup --multiple $'--separator=\n')
  [ "${args[*]:0:4}" = "${expected[*]}" ] || fail "Ctrl+O gave the dialog: ${args[*]}"
  grep -q '^--file-filter=Everything Vantolin reads | ' <<<"$(printf '%s\n' "${args[@]}")" || fail "no Open filters: ${args[*]}"
fi

# The About window's logo: the teal tile is at most 240 pixels wide, and not much less.
VANTOLIN_ABOUT=1 VANTOLIN_SIZE=1280x800 VANTOLIN_SCREENSHOT="$work/about.png" timeout 60 "$xrun" "$exe" >/dev/null
[ -f "$work/about.png" ] || fail "no About screenshot"
if [ -f "$work/about.png" ]; then
  width=$("$python" - "$work/about.png" <<'PY'
import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert("RGB")
w, h = im.size
px = im.load()
# The tile's teal: green and blue close together, well above red (the blue buttons are bluer).
teal = lambda r, g, b: r < 60 and g > 95 and -10 <= b - g < 30
xs = [x for y in range(0, h, 2) for x in range(w) if teal(*px[x, y])]
print(max(xs) - min(xs) + 1 if xs else 0)
PY
)
  [ "$width" -le 240 ] && [ "$width" -ge 200 ] || fail "the logo is $width pixels wide"
fi

if [ $failures -eq 0 ]; then echo "window key tests passed"; else exit 1; fi
