#!/usr/bin/env bash
# The Animations top bar's "Export all…" clicked with xdotool in the real window, a stand-in zenity
# answering the folder dialog; the optimised clip in the folder is read back by Python.
. "$(dirname "$0")/program_preamble.sh" "$1"
need_tools xdotool "$python"
"$python" -c 'import PIL, numpy, cv2' || { echo "FAIL: Debian's python3 with PIL, numpy and cv2 is needed (scripts/install-deps.sh)"; exit 1; }
"$python" "$(dirname "$0")/make_walk_and_hero.py" "$work" || { echo "FAIL: could not write the fixtures"; exit 1; }
# Decimated and quantised, so the export writes the optimiser's result, not the file as it is.
export VANTOLIN_ANIM_DECIMATE=0.5

# The button's centre, found in a screenshot of the same window.
. "$(dirname "$0")/window_click.sh"
(cd "$work" && VANTOLIN_SIZE=1280x800 VANTOLIN_SCREENSHOT="$work/bar.png" timeout 60 "$xrun" "$exe" walk.glb >/dev/null)
[ -f "$work/bar.png" ] || { echo "FAIL: no screenshot of the Animations tab"; exit 1; }
centre=$(label_centres "$work/bar.png" "Export all…") || { echo "$centre"; exit 1; }
read -r export_x export_y <<<"$centre"

mkdir -p "$work/out"
(cd "$work" && EXE="$exe" ZENITY_ARGS="$work/args" ZENITY_ANSWER="$work/out" PATH="$work/bin:$PATH" \
  KEEP_WINDOW="${VANTOLIN_KEEP_SHOT:-}" VANTOLIN_SIZE=1280x800 timeout 120 "$xrun" bash "$work/click.sh" walk.glb \
  "$export_x" "$export_y" walk.optimized.glb)
calls=$(tr '\0' '|' <"$work/args" 2>/dev/null)
grep -q -- '--directory|' <<<"$calls" || fail "Export all… asked no folder: $calls"
grep -qF -- '--title=Export clips to folder|' <<<"$calls" || fail "Export all…'s dialog: $calls"
[ "$(ls "$work/out")" = walk.optimized.glb ] || fail "Export all… wrote: $(ls "$work/out")"
if [ -f "$work/out/walk.optimized.glb" ]; then
  "$python" - "$work/out/walk.optimized.glb" "$work/walk.glb" <<'PY' || failures=$((failures + 1))
import json, struct, sys
def doc(path):
    data = open(path, "rb").read()
    magic, version, length = struct.unpack_from("<4sII", data)
    if magic != b"glTF" or version != 2 or length != len(data):
        sys.exit(f"FAIL: {path} is not a glTF 2 binary")
    size, = struct.unpack_from("<I", data, 12)
    return json.loads(data[20:20 + size])
out, src = doc(sys.argv[1]), doc(sys.argv[2])
if [a["name"] for a in out.get("animations", [])] != ["walk", "wave"]:
    sys.exit(f"FAIL: the exported clip's animations: {out.get('animations')}")
# Quantised rotations are stored as normalised 16-bit integers.
kinds = {out["accessors"][s["output"]]["componentType"] for a in out["animations"] for s in a["samplers"]}
if kinds != {5122}:
    sys.exit(f"FAIL: the rotations were not quantised: component types {kinds}")
PY
fi
[ $failures -eq 0 ] || exit 1
echo "ok"
