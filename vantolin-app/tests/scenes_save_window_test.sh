#!/usr/bin/env bash
# Ctrl+Shift+S pressed with xdotool in the real window over an opened scene bundle, a stand-in
# zenity answering the folder dialog: a new folder gets the whole bundle, and the folder the scene
# was opened from is asked about first (answered No, it keeps its files as they were).
. "$(dirname "$0")/program_preamble.sh" "$1"
need_tools xdotool "$python"
# The bundle to open: the textured box written as a scene bundle by the program itself.
box_bundle "$work/orig"

# A stand-in zenity: records its arguments, NUL-separated, each call ended by a record separator
# (the question's text holds new lines); a question is answered No, a folder dialog with $ZENITY_ANSWER.
mkdir -p "$work/bin"
cat >"$work/bin/zenity" <<'ZENITY'
#!/bin/sh
printf '%s\0' "$@" >>"$ZENITY_ARGS"
printf '\036' >>"$ZENITY_ARGS"
[ "$1" = --question ] && exit 1
printf '%s\n' "$ZENITY_ANSWER"
ZENITY
chmod +x "$work/bin/zenity"

# Opens the bundle folder, presses Ctrl+Shift+S once the window is up, and waits until the
# dialog program has been called $1 times and, when $2 is given, that file exists.
cat >"$work/keys.sh" <<'INNER'
"$EXE" "$BUNDLE" >/dev/null 2>&1 &
pid=$!
window=$(xdotool search --sync --name "Vantolin 3.10.0" | head -n1)
# No window manager: the keyboard goes to the window under the pointer.
xdotool mousemove --window "$window" 640 400
sleep 1.5
# Held across frames: Dear ImGui 1.86 misses a press and release that land in one frame.
xdotool keydown ctrl+shift+s
sleep 0.5
xdotool keyup ctrl+shift+s
for _ in $(seq 150); do
  calls=$(tr -cd '\036' <"$ZENITY_ARGS" 2>/dev/null | wc -c)
  if [ "$calls" -ge "$1" ] && { [ -z "$2" ] || [ -e "$2" ]; }; then break; fi
  sleep 0.1
done
sleep 0.5
kill $pid
wait $pid 2>/dev/null
INNER
save_as() {
  rm -f "$work/args"
  (cd "$work" && EXE="$exe" BUNDLE="$work/orig" ZENITY_ARGS="$work/args" ZENITY_ANSWER="$1" PATH="$work/bin:$PATH" \
    VANTOLIN_SIZE=1280x800 timeout 60 "$xrun" bash "$work/keys.sh" "$2" "$3")
}
# The dialog calls of the last run, one line each, arguments joined by "|", new lines in them as spaces.
calls() { [ -f "$work/args" ] && tr '\n\0\036' ' |\n' <"$work/args"; }

# Into a new folder: the folder dialog titled as the save asks, then the whole bundle, no question.
save_as "$work/saved" 1 "$work/saved/scene.json"
calls | head -n1 | grep -q -- '^--file-selection|.*--directory|' || fail "Ctrl+Shift+S asked no folder: $(calls)"
calls | head -n1 | grep -qF -- '--title=Save scene bundle as|' || fail "the folder dialog's title: $(calls)"
calls | grep -q -- '--question' && fail "a new folder was asked about: $(calls)"
if [ -s "$work/saved/scene.json" ]; then
  "$python" - "$work/orig" "$work/saved" <<'PY' || failures=$((failures + 1))
import json, os, sys
orig, saved = sys.argv[1:]
scene = json.load(open(os.path.join(saved, "scene.json")))
files = sorted(os.listdir(saved))
wanted = sorted(["scene.json"] + [m["file"] for m in scene["assets"]["meshes"]] + [t["path"] for t in scene["assets"]["textures"]])
if files != wanted:
    sys.exit(f"FAIL: the saved folder holds {files}, its scene.json names {wanted}")
if sorted(os.listdir(orig)) != files:
    sys.exit(f"FAIL: the saved bundle's files {files} differ from the opened one's {sorted(os.listdir(orig))}")
for name in files:
    if name != "scene.json" and open(os.path.join(orig, name), "rb").read() != open(os.path.join(saved, name), "rb").read():
        sys.exit(f"FAIL: {name} was saved with other bytes than it was opened with, though nothing was edited")
if scene["assets"]["meshes"][0].get("triCount") != 12:
    sys.exit(f"FAIL: the saved box: {scene['assets']['meshes']}")
PY
else
  fail "Ctrl+Shift+S wrote no scene.json into the new folder: $(ls "$work/saved" 2>&1)"
fi

# Into the folder it was opened from: the question, answered No, and nothing written there.
before=$(cd "$work/orig" && find . -type f -printf '%p %s %T@\n' | sort)
save_as "$work/orig" 2 ""
calls | sed -n 2p | grep -q -- '^--question|' || fail "the opened folder was not asked about: $(calls)"
calls | sed -n 2p | grep -qF -- 'Overwrite the original scene?' || fail "the question asked: $(calls)"
calls | sed -n 2p | grep -qF -- '--ok-label=Overwrite Original|' || fail "the question's button: $(calls)"
after=$(cd "$work/orig" && find . -type f -printf '%p %s %T@\n' | sort)
[ "$before" = "$after" ] || fail "answering No still changed the opened folder:"$'\n'"$before"$'\n'"$after"

if [ $failures -eq 0 ]; then echo "scenes save window tests passed"; else exit 1; fi
