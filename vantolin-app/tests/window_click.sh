# Clicking a top-bar button of the real window under the virtual X server, sourced after
# program_preamble.sh: where labels are drawn in a screenshot, a stand-in zenity, and the click.

# Prints "x y", a line per label given after the screenshot $1, of the label's centre in the top
# bar, found by matching it as the window draws it (drawn_text.py).
window_click_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
label_centres() {
  PYTHONPATH="$window_click_dir" "$python" - "$@" <<'PY'
import sys
import cv2
import numpy as np
from PIL import Image
from drawn_text import drawn
grey = np.asarray(Image.open(sys.argv[1]).convert("L")).astype(np.float32)[18:100, :]
for text in sys.argv[2:]:
    t = drawn(text)
    _, best, _, (x, y) = cv2.minMaxLoc(cv2.matchTemplate(grey, t, cv2.TM_CCOEFF_NORMED))
    if best < 0.9:
        sys.exit(f"FAIL: '{text}' not found in the top bar (best {best:.2f})")
    print(x + t.shape[1] // 2, y + 18 + t.shape[0] // 2)
PY
}

# A stand-in zenity in $work/bin: records its arguments in $ZENITY_ARGS, NUL-separated, one call a
# line; answers $ZENITY_ANSWER, or cancels without one.
mkdir -p "$work/bin"
cat >"$work/bin/zenity" <<'ZENITY'
#!/bin/sh
printf '%s\0' "$@" >>"$ZENITY_ARGS"
printf '\n' >>"$ZENITY_ARGS"
[ -n "$ZENITY_ANSWER" ] || exit 1
printf '%s\n' "$ZENITY_ANSWER"
ZENITY
chmod +x "$work/bin/zenity"

# Run as `bash "$work/click.sh" FILE X Y NAME` with $EXE set: opens FILE, clicks at (X, Y) once the
# window has settled, and waits until NAME exists in the folder $ZENITY_ANSWER and the program has
# settled again; with $KEEP_WINDOW set, a screenshot of the screen is kept there first.
cat "$window_click_dir/settle.sh" - >"$work/click.sh" <<'INNER'
"$EXE" "$1" >/dev/null 2>&1 &
pid=$!
window=$(xdotool search --sync --name "Vantolin 3.10.0" | head -n1)
xdotool mousemove --window "$window" "$2" "$3"
settle $pid
click_held $pid
for _ in $(seq 600); do [ -e "$ZENITY_ANSWER/$4" ] && break; sleep 0.1; done
settle $pid
[ -z "${KEEP_WINDOW:-}" ] || import -window root "$KEEP_WINDOW"
kill $pid
wait $pid 2>/dev/null
INNER
