#!/usr/bin/env bash
# The model commands in the whole program under a virtual X server, on two of Debian's glTF sample
# models: triangle counts against gltf-transform, exported files through the Khronos validator and
# Blender's importer, a pack name that tries to leave the folder, and scene bundles.
. "$(dirname "$0")/program_preamble.sh" "$1"
need_tools node blender "$python"
root=$(cd "$(dirname "$0")/../.." && pwd)
npm="$root/.deps/npm"
gltf_transform="$npm/node_modules/.bin/gltf-transform"
[ -x "$gltf_transform" ] || { echo "FAIL: gltf-transform is missing (scripts/install-deps.sh installs it)"; exit 1; }
[ -d "$npm/node_modules/gltf-validator" ] || { echo "FAIL: gltf-validator is missing (scripts/install-deps.sh)"; exit 1; }
box=/usr/share/assimp/models/glTF2/BoxTextured-glTF-Binary/BoxTextured.glb
engine=/usr/share/assimp/models/glTF2/2CylinderEngine-glTF-Binary/2CylinderEngine.glb
for model in "$box" "$engine"; do
  [ -f "$model" ] || { echo "FAIL: $model is missing (assimp-testmodels, scripts/install-deps.sh)"; exit 1; }
done

# A stand-in zenity: answers $ZENITY_ANSWER, or cancels when it is empty.
mkdir -p "$work/bin"
cat >"$work/bin/zenity" <<'ZENITY'
#!/bin/sh
[ -n "$ZENITY_ANSWER" ] || exit 1
printf '%s\n' "$ZENITY_ANSWER"
ZENITY
chmod +x "$work/bin/zenity"
# Runs one script with the folder dialog answering $1; the output is in $out. The run must end with
# status $3: 0, or 3 for a script with a failure in it.
run() {
  out=$(cd "$work" && ZENITY_ANSWER="$1" PATH="$work/bin:$PATH" VANTOLIN_COMMANDS="$2" timeout 120 "$xrun" "$exe" 2>&1)
  local rc=$?
  [ $rc -eq "${3:-0}" ] || fail "the script '$2' exited $rc"
}
open_both="app.import $box; app.import $engine; app.wait"

# The triangles each model draws, every mesh counted once per node that shows it.
triangles() {
  "$gltf_transform" inspect "$1" --format csv 2>/dev/null | "$python" -c '
import csv, sys
rows = [r for r in csv.reader(sys.stdin)]
head = next(i for i, r in enumerate(rows) if r[:2] == ["#", "name"] and "glPrimitives" in r)
cols = rows[head]
total = 0
for r in rows[head + 1:]:
    if len(r) != len(cols): break
    total += int(r[cols.index("glPrimitives")]) * int(r[cols.index("instances")])
print(f"{total:,}")'
}
run "" "$open_both; mesh.list"
box_tris=$(triangles "$box")
engine_tris=$(triangles "$engine")
echo "$out" | grep -qE "^  1\. BoxTextured\.glb — $box_tris tris, [0-9.]+ [KM]?B, visible$" ||
  fail "mesh.list does not give BoxTextured.glb $box_tris triangles:"$'\n'"$out"
echo "$out" | grep -qE "^\* 2\. 2CylinderEngine\.glb — $engine_tris tris, [0-9.]+ [KM]?B, visible$" ||
  fail "mesh.list does not give 2CylinderEngine.glb $engine_tris triangles:"$'\n'"$out"

# A material edited by command, then every model exported into the folder the dialog gives.
mkdir -p "$work/out"
run "$work/out" "$open_both; mesh.material 1 --material 0 --metallic 0.3; app.wait; model.export"
has_line "  0. Texture — baseColor 1,1,1,1, metallic 0.3, roughness 1, emissive 0,0,0, alpha OPAQUE"
has_line "2 written into $work/out."
exported=("$work/out/BoxTextured.optimized.glb" "$work/out/2CylinderEngine.optimized.glb")
for file in "${exported[@]}"; do [ -s "$file" ] || fail "model.export did not write $file: $(ls "$work/out")"; done

if [ -s "${exported[0]}" ] && [ -s "${exported[1]}" ]; then
  # The Khronos validator: no errors in either file.
  cat >"$work/validate.mjs" <<'JS'
import { createRequire } from 'module';
import fs from 'fs';
const [npm, ...files] = process.argv.slice(2);
const validator = createRequire(npm + '/')('gltf-validator');
for (const file of files) {
  const r = await validator.validateBytes(new Uint8Array(fs.readFileSync(file)), { maxIssues: 0 });
  const codes = [...new Set(r.issues.messages.filter(m => m.severity === 0).map(m => m.code))].join(',');
  console.log(`${r.issues.numErrors} ${file} ${codes}`);
}
JS
  while read -r errors file codes; do
    [ "$errors" = 0 ] || fail "gltf-validator finds $errors error(s) in $file: $codes"
  done < <(node "$work/validate.mjs" "$npm" "${exported[@]}")

  # Blender imports both; the edited material's metallic is 0.3 there and in the file's JSON.
  cat >"$work/blender.py" <<'PY'
import sys, json, numpy
numpy.bool = bool
import bpy
args = sys.argv[sys.argv.index('--') + 1:]
report = []
for path in args[1:]:
    bpy.ops.wm.read_factory_settings(use_empty=True)
    bpy.ops.import_scene.gltf(filepath=path)
    metallic = {}
    for m in bpy.data.materials:
        bsdf = next((n for n in m.node_tree.nodes if n.type == 'BSDF_PRINCIPLED'), None) if m.use_nodes else None
        if bsdf is not None: metallic[m.name] = bsdf.inputs['Metallic'].default_value
    report.append({'meshes': len(bpy.data.meshes), 'metallic': metallic})
json.dump(report, open(args[0], 'w'))
PY
  blender -b --factory-startup --python-exit-code 3 --python "$work/blender.py" -- "$work/blender.json" \
    "${exported[@]}" >"$work/blender.log" 2>&1 || fail "Blender could not import the exported files: $(tail -5 "$work/blender.log")"
  "$python" - "$work/blender.json" "${exported[0]}" <<'PY' || failures=$((failures + 1))
import json, struct, sys
box, engine = json.load(open(sys.argv[1]))
if box["meshes"] < 1 or engine["meshes"] < 1:
    sys.exit(f"FAIL: Blender imported no meshes: {box}, {engine}")
if abs(box["metallic"].get("Texture", -1) - 0.3) > 1e-6:
    sys.exit(f"FAIL: Blender reads the edited material as {box['metallic']}")
data = open(sys.argv[2], "rb").read()
size = struct.unpack_from("<I", data, 12)[0]
doc = json.loads(data[20:20 + size])
if doc["materials"][0]["pbrMetallicRoughness"].get("metallicFactor") != 0.3:
    sys.exit(f"FAIL: the exported material: {doc['materials'][0]}")
PY
fi

# A pack named with "../" parts: whatever export writes lands in the chosen folder only.
mkdir -p "$work/packed"
before=$(cd "$work" && find . -path ./packed -prune -o -type f -print | sort)
run "$work/packed" "$open_both; model.pack --name ../../escaped.glb; app.wait; model.export"
echo "$out" | grep -qE '^Packed 2 model\(s\) into \.\./\.\./escaped\.glb \[mesh3\]\. Call app\.wait before reading it\.$' ||
  fail "model.pack answered:"$'\n'"$out"
has_line "3 written into $work/packed."
after=$(cd "$work" && find . -path ./packed -prune -o -type f -print | sort)
[ "$before" = "$after" ] || fail "the export wrote outside its folder: $(diff <(echo "$before") <(echo "$after"))"
[ -s "$work/packed/escaped.optimized.glb" ] || fail "the packed model's file is not in the folder: $(ls "$work/packed")"
[ -z "$(find / -maxdepth 2 -name 'escaped*' 2>/dev/null)" ] || fail "a packed file landed near the root"

# Bundles of the box, its texture made fit for ZORB in Images first: a folder with a file in it is
# refused and left alone, a relative folder is refused, and --open opens the bundle in Scenes.
mkdir -p "$work/full"
echo keep >"$work/full/keep.txt"
run "" "app.import $box; model.texture 1; profile.load texture-256; app.wait; model.bundle $work/full; model.bundle relative/b; model.bundle $work/b --open" 3
has_line "ERROR model.bundle: $work/full already holds 1 file(s) — a bundle is written only into a new or empty directory"
has_line "ERROR model.bundle: \"relative/b\" is not an absolute path"
has_line "Opened $work/b in Scenes."
[ "$(ls "$work/full")" = keep.txt ] || fail "the refused bundle wrote into $work/full: $(ls "$work/full")"
[ ! -e "$work/relative" ] || fail "the relative bundle folder was made"
[ -s "$work/b/scene.json" ] || fail "model.bundle wrote no scene.json: $(ls "$work/b" 2>&1)"

if [ $failures -eq 0 ]; then echo "model commands program tests passed"; else exit 1; fi
