#!/usr/bin/env bash
# The Models top bar's "Export all…" and "Save as bundle…" clicked with xdotool in the real window,
# a stand-in zenity answering the folder dialogs; the files in the folder are read by Python.
. "$(dirname "$0")/program_preamble.sh" "$1"
need_tools xdotool "$python"
"$python" -c 'import PIL, numpy, cv2' || { echo "FAIL: Debian's python3 with PIL, numpy and cv2 is needed (scripts/install-deps.sh)"; exit 1; }

# A textured quad (two triangles, a 16×16 indexed PNG inside) as a .glb.
"$python" - "$work/quad.glb" <<'PY' || { echo "FAIL: could not write the fixture"; exit 1; }
import io, json, struct, sys
from PIL import Image
png = io.BytesIO()
# Indexed: the bundle writes its textures as ZORB, an indexed format.
Image.new("RGB", (16, 16), (200, 90, 40)).convert("P", palette=Image.ADAPTIVE, colors=4).save(png, "PNG")
png = png.getvalue()
positions = struct.pack("<12f", 0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0)
uvs = struct.pack("<8f", 0, 1, 1, 1, 1, 0, 0, 0)
indices = struct.pack("<6H", 0, 1, 2, 0, 2, 3)
pad = lambda b, fill=b"\0": b + fill * (-len(b) % 4)
bin_ = pad(positions) + pad(uvs) + pad(indices) + pad(png)
offsets = [0, len(positions), len(positions) + len(uvs), len(positions) + len(uvs) + len(pad(indices))]
doc = {
    "asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0]}], "nodes": [{"mesh": 0, "name": "quad"}],
    "meshes": [{"name": "quad", "primitives": [{"attributes": {"POSITION": 0, "TEXCOORD_0": 1}, "indices": 2, "material": 0}]}],
    "materials": [{"name": "paint", "pbrMetallicRoughness": {"baseColorTexture": {"index": 0}}}],
    "textures": [{"source": 0}], "images": [{"bufferView": 3, "mimeType": "image/png", "name": "paint"}],
    "buffers": [{"byteLength": len(bin_)}],
    "bufferViews": [{"buffer": 0, "byteOffset": offsets[0], "byteLength": len(positions)},
                    {"buffer": 0, "byteOffset": offsets[1], "byteLength": len(uvs)},
                    {"buffer": 0, "byteOffset": offsets[2], "byteLength": len(indices)},
                    {"buffer": 0, "byteOffset": offsets[3], "byteLength": len(png)}],
    "accessors": [{"bufferView": 0, "componentType": 5126, "count": 4, "type": "VEC3", "min": [0, 0, 0], "max": [1, 1, 0]},
                  {"bufferView": 1, "componentType": 5126, "count": 4, "type": "VEC2"},
                  {"bufferView": 2, "componentType": 5123, "count": 6, "type": "SCALAR"}],
}
js = pad(json.dumps(doc).encode(), b" ")
out = b"glTF" + struct.pack("<II", 2, 28 + len(js) + len(bin_))
out += struct.pack("<I", len(js)) + b"JSON" + js + struct.pack("<I", len(bin_)) + b"BIN\0" + bin_
open(sys.argv[1], "wb").write(out)
PY

# The buttons' centres, found in a screenshot of the same window.
. "$(dirname "$0")/window_click.sh"
(cd "$work" && VANTOLIN_SIZE=1280x800 VANTOLIN_SCREENSHOT="$work/bar.png" timeout 60 "$xrun" "$exe" quad.glb >/dev/null)
[ -f "$work/bar.png" ] || { echo "FAIL: no screenshot of the Models tab"; exit 1; }
centres=$(label_centres "$work/bar.png" "Export all…" "Save as bundle…") || { echo "$centres"; exit 1; }
read -r export_x export_y bundle_x bundle_y <<<"$(echo $centres)"

# Opens the quad, clicks at ($2, $3) once the window is up, and waits until $4 exists in the folder $1.
click() {
  rm -f "$work/args"
  (cd "$work" && EXE="$exe" ZENITY_ARGS="$work/args" ZENITY_ANSWER="$work/$1" PATH="$work/bin:$PATH" \
    VANTOLIN_SIZE=1280x800 timeout 120 "$xrun" bash "$work/click.sh" quad.glb "$2" "$3" "$4")
}
# The dialog calls of the last click, one line each, arguments joined by "|".
calls() { tr '\0' '|' <"$work/args" 2>/dev/null; }

# "Export all…": the folder dialog, then the optimised .glb in the folder, read back.
mkdir -p "$work/all"
click all "$export_x" "$export_y" quad.optimized.glb
grep -q -- '--directory|' <<<"$(calls)" || fail "Export all… asked no folder: $(calls)"
grep -qF -- '--title=Export models to folder|' <<<"$(calls)" || fail "Export all…'s dialog: $(calls)"
[ "$(ls "$work/all")" = quad.optimized.glb ] || fail "Export all… wrote: $(ls "$work/all")"
if [ -f "$work/all/quad.optimized.glb" ]; then
  "$python" - "$work/all/quad.optimized.glb" <<'PY' || failures=$((failures + 1))
import json, struct, sys
data = open(sys.argv[1], "rb").read()
magic, version, length = struct.unpack_from("<4sII", data)
if magic != b"glTF" or version != 2 or length != len(data):
    sys.exit(f"FAIL: not a glTF 2 binary ({magic}, {version}, {length} of {len(data)})")
size, kind = struct.unpack_from("<I4s", data, 12)
doc = json.loads(data[20:20 + size])
prim = doc["meshes"][0]["primitives"][0]
if doc["accessors"][prim["indices"]]["count"] != 6 or "images" not in doc:
    sys.exit(f"FAIL: the exported quad lost its triangles or its texture: {doc}")
PY
fi

# "Save as bundle…" into an empty folder: scene.json, the mesh and the texture, no question asked.
mkdir -p "$work/bundle"
click bundle "$bundle_x" "$bundle_y" scene.json
grep -qF -- '--title=Save scene bundle as|' <<<"$(calls)" || fail "Save as bundle… asked no folder: $(calls)"
grep -q -- '--question' <<<"$(calls)" && fail "an empty folder was asked about: $(calls)"
if [ -f "$work/bundle/scene.json" ]; then
  "$python" - "$work/bundle" <<'PY' || failures=$((failures + 1))
import json, os, sys
folder = sys.argv[1]
scene = json.load(open(os.path.join(folder, "scene.json")))
meshes, textures = scene["assets"]["meshes"], scene["assets"]["textures"]
if len(meshes) != 1 or meshes[0]["triCount"] != 2 or len(textures) != 1:
    sys.exit(f"FAIL: the bundle's scene: {scene['assets']}")
for name in [meshes[0]["file"], textures[0]["path"]]:
    if not os.path.getsize(os.path.join(folder, name)):
        sys.exit(f"FAIL: {name} is missing or empty")
if sorted(os.listdir(folder)) != sorted(["scene.json", meshes[0]["file"], textures[0]["path"]]):
    sys.exit(f"FAIL: the bundle folder holds {os.listdir(folder)}")
PY
else
  fail "Save as bundle… wrote no scene.json: $(ls "$work/bundle")"
fi

# Again into the same folder, now with a file of its own: the question names it, and "Write Here" writes.
rm -f "$work/bundle/scene.json"
touch "$work/bundle/keep.txt"
click bundle "$bundle_x" "$bundle_y" scene.json
grep -q -- '--question|' <<<"$(calls)" || fail "a folder with files in it was not asked about: $(calls)"
grep -qF -- "--ok-label=Write Here|" <<<"$(calls)" && grep -qF keep.txt <<<"$(calls)" || fail "the overwrite question: $(calls)"
[ -s "$work/bundle/scene.json" ] || fail "the confirmed bundle wrote no scene.json"
[ -e "$work/bundle/keep.txt" ] || fail "the bundle removed a file it does not write"

if [ $failures -eq 0 ]; then echo "models export window tests passed"; else exit 1; fi
