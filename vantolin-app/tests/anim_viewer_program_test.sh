#!/usr/bin/env bash
# The clip and 3D viewer commands in the whole program under a virtual X server: answers with
# nothing open, Debian's simple_skin sample optimised and written by anim.save and anim.bindpose
# (read back by the Khronos validator, node and Blender), and the camera and captures on
# BoxTextured in Models (read by pngcheck, ImageMagick and PIL).
. "$(dirname "$0")/program_preamble.sh" "$1"
need_tools node blender pngcheck identify "$python"
root=$(cd "$(dirname "$0")/../.." && pwd)
npm="$root/.deps/npm"
gltf_transform="$npm/node_modules/.bin/gltf-transform"
[ -x "$gltf_transform" ] || { echo "FAIL: gltf-transform is missing (scripts/install-deps.sh installs it)"; exit 1; }
[ -d "$npm/node_modules/gltf-validator" ] || { echo "FAIL: gltf-validator is missing (scripts/install-deps.sh)"; exit 1; }
models=/usr/share/assimp/models/glTF2
skin_gltf=$models/simple_skin/simple_skin.gltf
box=$models/BoxTextured-glTF-Binary/BoxTextured.glb
for model in "$skin_gltf" "$box"; do
  [ -f "$model" ] || { echo "FAIL: $model is missing (assimp-testmodels, scripts/install-deps.sh)"; exit 1; }
done
# Runs one script with its captures written into $work/$1; the output is in $out. The run must end
# with status $3: 0, or 3 for a script with a failure in it.
run() {
  mkdir -p "$work/$1"
  out=$(cd "$work" && VANTOLIN_COMMANDS_OUT="$work/$1" VANTOLIN_COMMANDS="$2" timeout 120 "$xrun" "$exe" 2>&1)
  local rc=$?
  [ $rc -eq "${3:-0}" ] || fail "the script '$2' exited $rc"
}

# Nothing open.
run empty "anim.list; anim.rig; light.set --sun 9 --ambient -1; camera.get" 3
has_line "No clips open."
has_line "rig: none"
has_line "sun 4, ambient 0"
has_line "ERROR camera.get: the 3D viewer is not ready — open a .glb first"

# simple_skin as one .glb: optimised and saved. Its nodes have no names, so it has no joint to pose;
# a copy with named nodes gives the bind pose. A second write of each is refused.
"$gltf_transform" copy "$skin_gltf" "$work/simple_skin.glb" >/dev/null 2>&1 || fail "gltf-transform could not copy simple_skin"
"$python" - "$work/simple_skin.glb" "$work/named.glb" <<'PY' || fail "could not name simple_skin's nodes"
import json, struct, sys
data = open(sys.argv[1], "rb").read()
size = struct.unpack_from("<I", data, 12)[0]
doc = json.loads(data[20:20 + size])
for i, node in enumerate(doc["nodes"]):
    node["name"] = ["body", "hip", "knee"][i] if i < 3 else f"n{i}"
text = json.dumps(doc, separators=(",", ":")).encode()
text += b" " * (-len(text) % 4)
rest = data[20 + size:]
out = struct.pack("<III", 0x46546C67, 2, 12 + 8 + len(text) + len(rest)) + struct.pack("<II", len(text), 0x4E4F534A) + text + rest
open(sys.argv[2], "wb").write(out)
PY
script="app.import $work/simple_skin.glb; anim.optimize --decimate true; app.wait; anim.save $work/o.glb"
script+="; anim.bindpose $work/b.glb; app.import $work/named.glb; app.wait; anim.bindpose $work/b.glb"
script+="; anim.save $work/o.glb --target simple_skin.glb; anim.bindpose $work/b.glb; anim.bindpose relative.glb"
run skin "$script" 3
echo "$out" | grep -qE "^Wrote simple_skin\.glb → $work/o\.glb  [0-9.]+ [KM]?B → [0-9.]+ [KM]?B\.$" ||
  fail "anim.save answered:"$'\n'"$out"
has_line "ERROR anim.bindpose: the rig has no named joints to pose"
echo "$out" | grep -qE "^Wrote a bind-pose clip of named\.glb → $work/b\.glb  \([0-9.]+ [KM]?B\)\.$" ||
  fail "anim.bindpose answered:"$'\n'"$out"
has_line "ERROR anim.save: $work/o.glb already exists — a command never overwrites"
has_line "ERROR anim.bindpose: $work/b.glb already exists — a command never overwrites"
has_line "ERROR anim.bindpose: \"relative.glb\" is not an absolute path"
sums=$(md5sum "$work/o.glb" "$work/b.glb" 2>/dev/null)
run again "anim.bindpose $work/c.glb; app.import $work/named.glb; anim.save $work/o.glb; anim.bindpose $work/b.glb" 3
has_line "ERROR anim.bindpose: no rig — open the character’s .glb, or a clip file that carries its mesh"
has_line "ERROR anim.save: $work/o.glb already exists — a command never overwrites"
[ "$(md5sum "$work/o.glb" "$work/b.glb" 2>/dev/null)" = "$sums" ] || fail "a refused write changed a file"
[ ! -e "$work/c.glb" ] || fail "anim.bindpose wrote without a rig"

if [ -s "$work/o.glb" ] && [ -s "$work/b.glb" ]; then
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
  validated=0
  while read -r errors file codes; do
    validated=$((validated + 1))
    [ "$errors" = 0 ] || fail "gltf-validator finds $errors error(s) in $file: $codes"
  done < <(node "$work/validate.mjs" "$npm" "$work/o.glb" "$work/b.glb")
  [ $validated = 2 ] || fail "gltf-validator reported on $validated of the two clips"

  # The bind pose's keys, read from its time accessor by node.
  cat >"$work/times.mjs" <<'JS'
import fs from 'fs';
const data = fs.readFileSync(process.argv[2]);
const jsonLength = data.readUInt32LE(12);
const doc = JSON.parse(data.subarray(20, 20 + jsonLength).toString('utf8'));
const bin = data.subarray(20 + jsonLength + 8);
const times = new Set();
for (const anim of doc.animations) for (const s of anim.samplers) {
  const a = doc.accessors[s.input];
  const view = doc.bufferViews[a.bufferView];
  const at = (view.byteOffset || 0) + (a.byteOffset || 0);
  for (let i = 0; i < a.count; i++) times.add(bin.readFloatLE(at + 4 * i));
}
console.log(`${doc.animations.length} ${[...times].sort((x, y) => x - y).join(' ')}`);
JS
  read -r count t0 t1 rest < <(node "$work/times.mjs" "$work/b.glb")
  [ "$count" = 1 ] && [ "$t0" = 0 ] && [ -z "${rest:-}" ] || fail "the bind pose has $count animation(s), keys $t0 $t1 $rest"
  "$python" -c "import sys; sys.exit(abs(float('$t1') - 1 / 30) > 1e-6)" || fail "the bind pose's second key is at $t1, not 1/30 s"

  # Blender imports both, each with an action.
  cat >"$work/blender.py" <<'PY'
import sys, json, numpy
numpy.bool = bool
import bpy
args = sys.argv[sys.argv.index('--') + 1:]
report = []
for path in args[1:]:
    bpy.ops.wm.read_factory_settings(use_empty=True)
    bpy.ops.import_scene.gltf(filepath=path)
    report.append({'actions': len(bpy.data.actions), 'objects': len(bpy.data.objects)})
json.dump(report, open(args[0], 'w'))
PY
  blender -b --factory-startup --python-exit-code 3 --python "$work/blender.py" -- "$work/blender.json" \
    "$work/o.glb" "$work/b.glb" >"$work/blender.log" 2>&1 || fail "Blender could not import the clips: $(tail -5 "$work/blender.log")"
  "$python" - "$work/blender.json" <<'PY' || failures=$((failures + 1))
import json, sys
for name, r in zip(("o.glb", "b.glb"), json.load(open(sys.argv[1]))):
    if r["actions"] < 1:
        sys.exit(f"FAIL: Blender finds no action in {name}: {r}")
PY
fi

# BoxTextured in Models: the camera, a before capture never larger than asked, a split of 2 | 3
# columns, and a capture past what the GPU renders refused at once.
run box "app.import $box; app.wait; camera.set 1 2 3; camera.get; capture.single --side before --width 10.5 --height 7.4; capture.split --width 5; capture.single --width 100000 --height 100000" 3
has_line "pos 1 2 3  target 0 0 0"
has_line "Captured before 11×7."
echo "$out" | grep -qE '^ERROR capture\.single: 100000×100000 is more than this GPU draws — [0-9]+ pixels a side at most$' ||
  fail "the oversized capture answered:"$'\n'"$out"
before_png="$work/box/capture-before.png"
split_png="$work/box/capture-split.png"
for png in "$before_png" "$split_png"; do
  pngcheck -q "$png" >/dev/null || fail "pngcheck: $(pngcheck "$png" 2>&1)"
done
[ "$(identify -format '%wx%h' "$before_png" 2>/dev/null)" = 11x7 ] || fail "the before capture is not 11×7"
split_size=$(identify -format '%w' "$split_png" 2>/dev/null)
[ "$split_size" = 5 ] || fail "the split capture is $split_size wide, not 5"
"$python" - "$split_png" <<'PY' || failures=$((failures + 1))
import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert("RGBA")
# The divider is the lightened column at 2: every channel there at least 40% of the way to white.
column = [im.getpixel((2, y)) for y in range(im.height)]
if any(min(p[:3]) < 153 or p[3] != 255 for p in column):
    sys.exit(f"FAIL: column 2 of the split is not the divider: {column[:4]}")
PY

if [ $failures -eq 0 ]; then echo "animation and viewer program tests passed"; else exit 1; fi
