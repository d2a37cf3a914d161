#!/usr/bin/env bash
# Closing the real window over a scene with an edit typed into the console: the close arrives as a
# window manager sends it (WM_DELETE_WINDOW), a stand-in zenity answers the one question, and the
# window stays for Cancel, goes for Discard, and goes for Save As only once the bundle is written.
# The unattended script's own close never asks.
. "$(dirname "$0")/program_preamble.sh" "$1"
need_tools xdotool "$python"
box_bundle "$work/box"

# A stand-in zenity: records each call's arguments, NUL-separated and ended by a record separator,
# and gives the answer on the line of $ZENITY_DIR/answers numbered as the call: an exit status,
# then what it prints.
mkdir -p "$work/bin"
cat >"$work/bin/zenity" <<'ZENITY'
#!/bin/sh
n=$(($(cat "$ZENITY_DIR/count" 2>/dev/null || echo 0) + 1))
echo "$n" >"$ZENITY_DIR/count"
printf '%s\0' "$@" >>"$ZENITY_DIR/args"
printf '\036' >>"$ZENITY_DIR/args"
answer=$(sed -n "${n}p" "$ZENITY_DIR/answers")
code=${answer%% *}
[ "$answer" = "$code" ] || printf '%s\n' "${answer#* }"
exit "${code:-1}"
ZENITY
chmod +x "$work/bin/zenity"

# The close a window manager sends for the title bar's button: GLFW takes it as the user's close.
cat >"$work/close.py" <<'PY'
import ctypes, sys
x = ctypes.CDLL("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
x.XFlush.argtypes = x.XCloseDisplay.argtypes = [ctypes.c_void_p]

class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]

class Event(ctypes.Union):
    _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]

display = x.XOpenDisplay(None)
window = int(sys.argv[1])
event = Event()
event.xclient.type = 33  # ClientMessage
event.xclient.window = window
event.xclient.message_type = x.XInternAtom(display, b"WM_PROTOCOLS", 0)
event.xclient.format = 32
event.xclient.data[0] = x.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
x.XSendEvent(display, window, 0, 0, ctypes.byref(event))
x.XFlush(display)
x.XCloseDisplay(display)
PY

# Opens the bundle, types an edit into the console, then closes the window once for each count in
# $CALLS: after each close it waits until the stand-in has been called that many times in all (and
# $WAIT_FOR exists, when set), and writes "open" or "gone" into $ZENITY_DIR/after-N for close N.
cat >"$work/close.sh" <<'INNER'
"$EXE" "$BUNDLE" >/dev/null 2>&1 &
pid=$!
window=$(xdotool search --sync --name "Vantolin 3.10.0" | head -n1)
# No window manager: the keyboard goes to the window under the pointer. Keys are held across frames.
xdotool mousemove --window "$window" 400 781
sleep 1
xdotool click 1
sleep 0.5
xdotool type --delay 20 'scene.material 1 shininess 7'
xdotool keydown Return; sleep 0.3; xdotool keyup Return
sleep 1.5
n=0
for calls in $CALLS; do
  n=$((n + 1))
  "$PYTHON" "$CLOSE_PY" "$window"
  for _ in $(seq 150); do
    kill -0 $pid 2>/dev/null || break
    if [ "$(cat "$ZENITY_DIR/count" 2>/dev/null || echo 0)" -ge "$calls" ] && { [ -z "$WAIT_FOR" ] || [ -e "$WAIT_FOR" ]; }; then
      break
    fi
    sleep 0.1
  done
  sleep 1.5
  if kill -0 $pid 2>/dev/null; then echo open >"$ZENITY_DIR/after-$n"; else echo gone >"$ZENITY_DIR/after-$n"; fi
done
kill $pid 2>/dev/null
wait $pid 2>/dev/null
INNER

# close CALLS ANSWERS...: closes as close.sh does, the stand-in giving the answers in order.
close() {
  local calls=$1
  shift
  rm -rf "$work/z" && mkdir -p "$work/z"
  printf '%s\n' "$@" >"$work/z/answers"
  (cd "$work" && EXE="$exe" BUNDLE="$work/box" PYTHON="$python" CLOSE_PY="$work/close.py" ZENITY_DIR="$work/z" \
    CALLS="$calls" WAIT_FOR="${WAIT_FOR:-}" PATH="$work/bin:$PATH" VANTOLIN_SIZE=1280x800 timeout 90 "$xrun" bash "$work/close.sh")
}
# The calls of the last run, one line each, arguments joined by "|", new lines in them as spaces.
calls() { [ -f "$work/z/args" ] && tr '\n\0\036' ' |\n' <"$work/z/args"; }
after() { cat "$work/z/after-$1" 2>/dev/null; }

# Cancel keeps the window, and the next close asks again; Discard and Quit closes it.
close "1 2" "1" "1 Discard and Quit"
question=$(calls | head -n1)
grep -q -- '^--question|' <<<"$question" || fail "the close asked nothing: $(calls)"
grep -qF -- '|--title=Quit Vantolin?|' <<<"$question" || fail "the question's title: $question"
grep -qF -- '|--text=BoxTextured has unsaved changes.  Quitting discards them.' <<<"$question" || fail "the question's text: $question"
grep -qF -- '|--ok-label=Save As…|--cancel-label=Cancel|--extra-button=Discard and Quit|' <<<"$question" ||
  fail "the question's buttons: $question"
[ "$(after 1)" = open ] || fail "Cancel closed the window"
[ "$(calls | wc -l)" = 2 ] || fail "the second close did not ask once more: $(calls)"
[ "$(after 2)" = gone ] || fail "Discard and Quit left the window open"

# Save As: the folder picker, the bundle written with the edit, then the window goes.
WAIT_FOR="$work/saved/scene.json" close "2" "0" "0 $work/saved"
picker=$(calls | sed -n 2p)
grep -qF -- '--title=Save scene bundle as|--directory' <<<"$picker" || fail "Save As asked no folder: $(calls)"
[ "$(after 1)" = gone ] || fail "the window stayed after the save"
if [ -s "$work/saved/scene.json" ]; then
  "$python" - "$work/saved/scene.json" <<'PY' || failures=$((failures + 1))
import json, sys
materials = json.load(open(sys.argv[1]))["assets"]["materials"]
if materials[0].get("shininess") != 7:
    sys.exit(f"FAIL: the saved material is not the edited one: {materials[0]}")
PY
else
  fail "Save As wrote no scene.json: $(ls "$work/saved" 2>&1)"
fi

# A save that cannot be written (the folder is a file) keeps the window open.
echo "not a folder" >"$work/plain"
close "2" "0" "0 $work/plain"
[ "$(after 1)" = open ] || fail "a failed save closed the window"

# The script's own close never asks, edits or not.
rm -rf "$work/z" && mkdir -p "$work/z"
(cd "$work" && ZENITY_DIR="$work/z" PATH="$work/bin:$PATH" VANTOLIN_COMMANDS="scene.material 1 shininess 9" \
  timeout 60 "$xrun" "$exe" "$work/box" >"$work/script.out" 2>&1) || fail "the script's run failed: $(cat "$work/script.out")"
[ -e "$work/z/args" ] && fail "the script's close asked: $(calls)"

if [ $failures -eq 0 ]; then echo "quit window tests passed"; else exit 1; fi
