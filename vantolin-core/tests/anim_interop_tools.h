// Test helper: the independent tools the animation tests compare against (glTF-Transform's
// reader, the glTF validator, Blender's importer) and what they report, as JSON values.
#pragma once

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "vantolin-core/common/json/json.h"
#include "vantolin-core/common/json/json_reader.h"
#include "vantolin-core/common/json/json_writer.h"
#include "foundation/tests/node_tool.h"
#include "vantolin-core/tests/interop_tools.h"

namespace vantolin::core::testing {

inline const fs::path kNodeModules = fs::path(VANTOLIN_SOURCE_DIR) / ".deps" / "npm" / "node_modules";
inline const fs::path kSamples = "/usr/share/assimp/models/glTF2";

// Blender: make_column(scene, bones, ring, break_every) links a mesh column "Body" of rings of
// `ring` vertices, skinned to a chain of bones "bone_00", "bone_01", … 0.1 long in the
// armature "Rig" (each connected to its parent, but every `break_every`-th), and returns it.
inline const char* kBlenderColumn = R"(
import sys, math
import bpy
def make_column(scene, bones, ring, break_every):
    verts = [(0.2 * math.cos(2 * math.pi * k / ring), 0.2 * math.sin(2 * math.pi * k / ring), 0.1 * h)
             for h in range(bones + 1) for k in range(ring)]
    faces = [(h * ring + k, h * ring + (k + 1) % ring, (h + 1) * ring + (k + 1) % ring, (h + 1) * ring + k)
             for h in range(bones) for k in range(ring)]
    me = bpy.data.meshes.new('Body')
    me.from_pydata(verts, [], faces)
    body = bpy.data.objects.new('Body', me)
    scene.collection.objects.link(body)
    arm = bpy.data.objects.new('Rig', bpy.data.armatures.new('Skeleton'))
    scene.collection.objects.link(arm)
    bpy.context.view_layer.objects.active = arm
    bpy.ops.object.mode_set(mode='EDIT')
    prev = None
    for i in range(bones):
        b = arm.data.edit_bones.new('bone_%02d' % i)
        b.head, b.tail = (0, 0, i * 0.1), (0, 0, (i + 1) * 0.1)
        if prev:
            b.parent, b.use_connect = prev, not break_every or i % break_every != 0
        prev = b
    bpy.ops.object.mode_set(mode='OBJECT')
    body.select_set(True)
    arm.select_set(True)
    bpy.ops.object.parent_set(type='ARMATURE_AUTO')
    return arm
)";

// glTF-Transform's view of a file: every channel (target node index, path, interpolation, key
// times, values as its accessors give them, normalised ones scaled) and every mesh's raw data.
inline const char* kGltfTransformDump = R"(
import fs from 'fs';
const [modules, input, output] = process.argv.slice(2);
const { NodeIO } = await import(modules + '/@gltf-transform/core/dist/index.js');
const doc = await new NodeIO().read(input);
const root = doc.getRoot();
const nodes = root.listNodes();
const values = (a) => {
  const out = [];
  for (let i = 0; i < a.getCount(); i++) out.push(...a.getElement(i, []));
  return out;
};
const animations = root.listAnimations().map(a => ({
  name: a.getName(),
  channels: a.listChannels().map(c => ({
    node: nodes.indexOf(c.getTargetNode()), path: c.getTargetPath(), interpolation: c.getSampler().getInterpolation(),
    times: values(c.getSampler().getInput()), values: values(c.getSampler().getOutput()),
  })),
}));
const raw = (a) => a ? [a.getType(), a.getComponentType(), a.getNormalized(), Array.from(a.getArray())] : null;
const meshes = root.listMeshes().map(m => m.listPrimitives().map(p => ({
  attributes: Object.fromEntries(p.listSemantics().map(s => [s, raw(p.getAttribute(s))])),
  indices: raw(p.getIndices()),
  targets: p.listTargets().map(t => Object.fromEntries(t.listSemantics().map(s => [s, raw(t.getAttribute(s))]))),
})));
const skins = root.listSkins().map(s => [s.listJoints().map(j => nodes.indexOf(j)), raw(s.getInverseBindMatrices())]);
fs.writeFileSync(output, JSON.stringify({ animations, meshes, skins }));
)";

// One line per file: its error count, then the first three errors.
inline const char* kValidate = R"(
import fs from 'fs';
import { createRequire } from 'module';
const [modules, ...files] = process.argv.slice(2);
const validator = createRequire(modules + '/')('gltf-validator');
for (const f of files) {
  const r = await validator.validateBytes(new Uint8Array(fs.readFileSync(f)), { maxIssues: 0 });
  const errors = r.issues.messages.filter(m => m.severity === 0).slice(0, 3).map(m => m.code + ' ' + m.pointer);
  console.log(r.issues.numErrors, errors.join('; '));
}
)";

// Per file: each NLA track's frame range (the union of its strips' actions), bone names, object names.
inline const char* kBlenderImport = R"(
import sys, json, numpy
numpy.bool = bool
import bpy
args = sys.argv[sys.argv.index('--') + 1:]
report = []
for path in args[1:]:
    bpy.ops.wm.read_factory_settings(use_empty=True)
    bpy.ops.import_scene.gltf(filepath=path)
    tracks, bones = {}, []
    for o in bpy.data.objects:
        if o.type == 'ARMATURE':
            bones += [b.name for b in o.data.bones]
        if not o.animation_data:
            continue
        for t in o.animation_data.nla_tracks:
            for s in t.strips:
                lo, hi = s.action.frame_range
                old = tracks.get(t.name, [lo, hi])
                tracks[t.name] = [min(old[0], lo), max(old[1], hi)]
    report.append({'tracks': tracks, 'bones': sorted(bones), 'objects': sorted(o.name for o in bpy.data.objects)})
json.dump(report, open(args[0], 'w'))
)";

inline JsonValue read_json_file(const fs::path& path) {
  const auto bytes = read_file(path);
  auto parsed = parse_json(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  EXPECT_TRUE(parsed.ok()) << path;
  return parsed.ok() ? parsed->value : JsonValue();
}

inline JsonValue gltf_transform_view(const fs::path& glb) {
  const fs::path script = glb.parent_path() / "dump.mjs", out = glb.string() + ".json";
  testing::write_text(script, kGltfTransformDump);
  EXPECT_EQ(run("node '" + script.string() + "' '" + kNodeModules.string() + "' '" + glb.string() + "' '" +
                out.string() + "'"),
            0)
      << "@gltf-transform/core comes with scripts/install-deps.sh";
  return read_json_file(out);
}

// The validator's line for each file, in order.
inline std::vector<std::string> validate_files(const fs::path& dir, const std::vector<fs::path>& files) {
  const fs::path script = dir / "validate.mjs", report = dir / "validation.txt";
  write_text(script, kValidate);
  std::string list;
  for (const fs::path& f : files) list += " '" + f.string() + "'";
  EXPECT_EQ(
      run("node '" + script.string() + "' '" + kNodeModules.string() + "'" + list + " > '" + report.string() + "'"), 0)
      << "gltf-validator comes with scripts/install-deps.sh";
  const auto bytes = read_file(report);
  return split_lines(std::string(bytes.begin(), bytes.end()));
}

// What Blender's importer makes of each file: NLA track frame ranges, bone and object names.
inline JsonValue blender_import(const fs::path& dir, const std::vector<fs::path>& files) {
  const fs::path script = dir / "import.py", out = dir / "imported.json";
  write_text(script, kBlenderImport);
  std::string list;
  for (const fs::path& f : files) list += " '" + f.string() + "'";
  EXPECT_EQ(run("blender -b --factory-startup --python-exit-code 3 --python '" + script.string() + "' -- '" +
                out.string() + "'" + list + " >/dev/null 2>&1"),
            0)
      << "Blender comes with scripts/install-deps.sh";
  return read_json_file(out);
}

inline std::string text_of(const JsonValue* v) {
  std::string out;
  if (v) write_json_value(*v, nullptr, out);
  return out;
}

inline std::vector<double> numbers_of(const JsonValue* v) {
  std::vector<double> out;
  if (!v || !v->if_array()) return out;
  for (const JsonValue& e : *v->if_array()) out.push_back(e.if_number() ? *e.if_number() : std::nan(""));
  return out;
}

}  // namespace vantolin::core::testing
