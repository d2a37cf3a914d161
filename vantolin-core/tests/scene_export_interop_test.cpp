// Exported scenes against independent readers: the Khronos glTF validator, Blender's importer
// (world boxes beside the ones numpy composes from scene.json, and round trips from glTF through
// a bundle), pngcheck and PIL for the embedded textures.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "foundation/tests/node_tool.h"
#include "vantolin-core/model/gltf/read/read.h"
#include "vantolin-core/model/gltf/scene/scene_export.h"
#include "vantolin-core/model/scene/combine.h"
#include "vantolin-core/model/scene/split_scene.h"
#include "vantolin-core/tests/gltf_bundle_files.h"
#include "vantolin-core/tests/gltf_interop_runs.h"
#include "vantolin-core/tests/interop_tools.h"
#include "vantolin-core/tests/scene_bundle_fixture.h"
#include "vantolin-core/tests/scene_export_fixture.h"
#include "vantolin-core/tests/scene_glb.h"

namespace vantolin::core {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// The report path goes to the script as its first argument after "--" and args follow it, so the
// scripts read args[0] as the output file and args[1:] as their input. A failed run is recorded
// but doesn't stop the caller, so callers must check the shape of the returned JSON before
// indexing it.
nlohmann::json run_blender(const fs::path& dir, std::string_view script, const std::vector<std::string>& args) {
  const fs::path path = dir / "script.py", report = dir / "report.json";
  testing::write_text(path, std::string(script));
  // Blender exits with 0 even when a script raises, unless --python-exit-code names another
  // status; with 3 here, a Python exception makes the exit check below fail. Blender ignores what
  // comes after "--" and leaves it to the script.
  std::string command =
      "blender -b --factory-startup --python-exit-code 3 --python '" + path.string() + "' -- '" + report.string() + "'";
  // Single quotes keep paths with spaces whole through the shell, so an argument must not itself
  // hold a single quote.
  for (const auto& a : args) command += " '" + a + "'";
  EXPECT_EQ(testing::run(command + " >'" + (dir / "blender.log").string() + "' 2>&1"), 0)
      << "Blender failed (scripts/install-deps.sh installs it); see " << dir / "blender.log";
  const Bytes text = testing::read_file(report);
  // The final false turns off parse exceptions: malformed text gives a discarded value, which is
  // not an array and so fails the callers' is_array() assertions.
  return nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
}

// Per file, the Z-up world box of every mesh object: {name: {"min", "max"}}.
constexpr std::string_view kWorldBoxes = R"(
import sys, json, numpy
numpy.bool = bool
import bpy
args = sys.argv[sys.argv.index('--') + 1:]
report = []
for path in args[1:]:
    bpy.ops.wm.read_factory_settings(use_empty=True)
    bpy.ops.import_scene.gltf(filepath=path)
    boxes = {}
    for ob in bpy.data.objects:
        if ob.type != 'MESH': continue
        co = [ob.matrix_world @ v.co for v in ob.data.vertices]
        boxes[ob.name] = {'min': [min(c[a] for c in co) for a in range(3)],
                          'max': [max(c[a] for c in co) for a in range(3)]}
    report.append(boxes)
with open(args[0], 'w') as f: json.dump(report, f)
)";

// The same boxes composed from scene.json: world = parent · T · R · S, over the local vertices.
constexpr std::string_view kComposedBoxes = R"(
import sys, json, numpy as np
scene, local = (json.loads(line) for line in open(sys.argv[1]).read().split('\n')[:2])
nodes = scene['nodes']
def matrix(n):
    x, y, z, w = n.get('r', [0, 0, 0, 1])
    r = np.array([[1 - 2*(y*y + z*z), 2*(x*y - z*w), 2*(x*z + y*w)],
                  [2*(x*y + z*w), 1 - 2*(x*x + z*z), 2*(y*z - x*w)],
                  [2*(x*z - y*w), 2*(y*z + x*w), 1 - 2*(x*x + y*y)]])
    m = np.eye(4)
    m[:3, :3] = r @ np.diag(n.get('s', [1, 1, 1]))
    m[:3, 3] = n.get('t', [0, 0, 0])
    return m
def world(k):
    n = nodes[k]
    return (world(n['p']) if 'p' in n else np.eye(4)) @ matrix(n)
boxes = {}
for k, n in enumerate(nodes):
    if n.get('mesh') not in local: continue
    p = np.array(local[n['mesh']], dtype=np.float64).reshape(-1, 3)
    q = (world(k) @ np.c_[p, np.ones(len(p))].T).T[:, :3]
    boxes[n['n']] = {'min': q.min(0).tolist(), 'max': q.max(0).tolist()}
print(json.dumps(boxes))
)";

// Per job {ref, test, offset, uv}: every mesh object of ref found by name in test, with the
// largest difference along an axis between a world position and its nearest one in the other
// file (ref moved by offset), both ways, in units of the most that one unit along each local
// axis can move a world axis (the bundle keeps local positions to 1/1024 m, so a local error of
// 1/2048 m a side stays within 1/2048 of them); the largest UV difference of a test corner from
// the ref corners at its place; and that of the sorted base colours.
constexpr std::string_view kCompareImports = R"(
import sys, json, numpy
numpy.bool = bool
import bpy
from mathutils import Vector, kdtree
args = sys.argv[sys.argv.index('--') + 1:]
def grab(path):
    bpy.ops.wm.read_factory_settings(use_empty=True)
    bpy.ops.import_scene.gltf(filepath=path)
    objects = {}
    for ob in bpy.data.objects:
        if ob.type != 'MESH': continue
        me = ob.data
        co = [ob.matrix_world @ v.co for v in me.vertices]
        layer = me.uv_layers.active
        loops = [(co[l.vertex_index], tuple(layer.data[i].uv) if layer else None) for i, l in enumerate(me.loops)]
        colours = []
        for slot in ob.material_slots:
            c = (-1, -1, -1, -1)
            if slot.material and slot.material.use_nodes:
                for n in slot.material.node_tree.nodes:
                    if n.type == 'BSDF_PRINCIPLED': c = tuple(n.inputs['Base Color'].default_value)
            colours.append(c)
        objects[ob.name] = (co, loops, sorted(colours), max(sum(abs(ob.matrix_world[i][j]) for j in range(3)) for i in range(3)))
    return objects
def tree(points):
    t = kdtree.KDTree(len(points))
    for i, p in enumerate(points): t.insert(p, i)
    t.balance()
    return t
report = []
for job in json.load(open(args[1])):
    ref, test, off = grab(job['ref']), grab(job['test']), Vector(job['offset'])
    r = {'objects': 0, 'missing': [], 'pos': 0.0, 'uv': 0.0, 'colour': 0.0}
    for name, (rco, rloops, rcol, scale) in ref.items():
        if name not in test:
            r['missing'].append(name)
            continue
        tco, tloops, tcol, _ = test[name]
        r['objects'] += 1
        rco = [c + off for c in rco]
        there, back = tree(rco), tree(tco)
        axis = lambda a, b: max(abs(a[k] - b[k]) for k in range(3)) / scale
        r['pos'] = max([r['pos']] + [axis(c, there.find(c)[0]) for c in tco] + [axis(c, back.find(c)[0]) for c in rco])
        if job['uv']:
            corners = tree([p + off for p, _ in rloops])
            for p, uv in tloops:
                near = corners.find_range(p, 2 * scale / 2048)
                best = min([max(abs(uv[0] - rloops[i][1][0]), abs(uv[1] - rloops[i][1][1])) for _, i, _ in near] + [1e9])
                r['uv'] = max(r['uv'], best)
        if len(rcol) != len(tcol):
            r['colour'] = 1e9
        else:
            r['colour'] = max([r['colour']] + [abs(a - b) for x, y in zip(rcol, tcol) for a, b in zip(x, y)])
    report.append(r)
with open(args[0], 'w') as f: json.dump(report, f)
)";

// One scene that mixes ordinary and awkward cases: a turned, unevenly scaled chain base > arm >
// hand, a node that replaces its mesh's material list, a skinned mesh, a mesh ("lost") and a
// texture ("gone") that the test never supplies, and a light and a camera. "p" is the index of the
// parent in "nodes", so inserting a node earlier means renumbering the ones after it.
std::string manifest_text() {
  // The adjacent literals join without a line break. The composing script depends on that, since
  // it takes the first line of its input as the whole manifest.
  return R"({"manifestVersion":9,"sceneName":"fixture","assets":{"meshes":[)"
         R"({"id":"crate","file":"crate.qesh","materials":["red","green","blue"]},)"
         R"({"id":"body","file":"body.qesh","kind":"skinned","material":"leafy"},{"id":"lost","file":"lost.qesh"}],)"
         R"("materials":[{"id":"red","color":[0.8,0.1,0.1],"textureSlots":[{"kind":"diffuse","texture":"bark"}]},)"
         R"({"id":"green","color":[0.1,0.7,0.2]},{"id":"blue","color":[0.1,0.2,0.9],"textureSlots":[{"kind":"diffuse","texture":"gone"}]},)"
         R"({"id":"leafy","color":[1,1,1],"textureSlots":[{"kind":"diffuse","texture":"leaf"}]}],)"
         R"("textures":[{"id":"bark","path":"bark.zorb"},{"id":"leaf","path":"leaf.zorb"},{"id":"gone","path":"gone.zorb"}]},)"
         R"("nodes":[{"n":"base","type":"mesh","mesh":"crate","t":[1,2,3],"r":[0.2,0.3,0.1,0.9273618495495703],"s":[2,1,0.5]},)"
         R"({"n":"arm","type":"mesh","mesh":"crate","p":0,"t":[0,1.5,0.5],"r":[0,0,0.3826834323650898,0.9238795325112867]},)"
         R"({"n":"hand","type":"mesh","mesh":"crate","p":1,"mats":["green"],"t":[0.25,0,1],"s":[0.5,0.5,0.5]},)"
         R"({"n":"hero","type":"mesh","mesh":"body","t":[-3,0,0]},{"n":"ghost","type":"mesh","mesh":"lost","p":0},)"
         R"({"n":"lamp","type":"light","p":1,"t":[0,0,3]},)"
         R"({"n":"eye","type":"camera","t":[0,-5,1],"r":[0.7071067811865476,0,0,0.7071067811865476]}]})";
}

// A box from (−0.5, −1, 0) to (0.5, 1, 2): two triangles a side, sides in three slots.
QeshTriangleMesh crate() {
  // The eight corners are shared by all sides, so a corner has one normal, one UV and one colour
  // however many triangles meet there.
  QeshTriangleMesh m;
  for (int v = 0; v < 8; ++v) {
    // The bits of v pick the corner: bit 0 is x, bit 1 is y and bit 2 is z. Corner 5 (binary 101)
    // is therefore (0.5, -1, 2).
    const float x = v & 1 ? 0.5f : -0.5f, y = v & 2 ? 1.f : -1.f, z = v & 4 ? 2.f : 0.f;
    m.positions.insert(m.positions.end(), {x, y, z});
    // Normals point from the box's centre (0, 0, 1) through the corner. The distance is sqrt(0.25
    // + 1 + 1) = 1.5 for all eight, so the components are ±1/3, ±2/3 and ±2/3, the unit length
    // that glTF asks of normals.
    const float n = std::sqrt(x * x + y * y + (z - 1) * (z - 1));
    m.normals.insert(m.normals.end(), {x / n, y / n, (z - 1) / n});
  }
  m.uvs = std::vector<float>{0, 0, 1, 0, 0, 1, 1, 1, 0.25f, 0.25f, 0.75f, 0.25f, 0.25f, 0.75f, 0.75f, 0.75f};
  // Four bytes for each of the eight vertices, with alpha at 200 like the colour channels.
  m.colors = std::vector<std::uint8_t>(32, 200);
  // Triangles come in pairs for the sides -z, +z, -y, +y, -x and +x, wound counter-clockwise as
  // seen from outside. Turning one around would make its face point into the box.
  m.indices = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
               2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
  // The slots repeat after three sides, so the triangles of a slot are not contiguous: slot 0
  // holds triangles 0, 1, 6 and 7. The exporter has to gather them from both runs into one
  // primitive.
  m.triangleMaterials = {0, 0, 1, 1, 2, 2, 0, 0, 1, 1, 2, 2};
  m.vertexCount = 8;
  m.triangleCount = 12;
  return m;
}

// Two triangles in slot 0, with UVs that run once around the square's four corners. It stands for
// the skinned mesh, whose material carries the texture with varying alpha.
QeshTriangleMesh body() {
  QeshTriangleMesh m = testing::square_mesh({0, 0});
  m.uvs = std::vector<float>{0, 0, 1, 0, 1, 1, 0, 1};
  return m;
}

// Maps mesh id to a flat x, y, z list. Meshes without a source are absent, and the composing
// script uses that absence to skip the nodes that name them. dump() without an indent keeps the
// result on one line, as that script's line split requires.
std::string local_positions_json(const testing::ExportSources& sources) {
  nlohmann::json local = nlohmann::json::object();
  for (const auto& [id, mesh] : sources.meshes) local[id] = mesh.positions;
  return local.dump();
}

// Compares the six box coordinates one by one. Both arguments must hold "min" and "max" with three
// numbers each, because they are indexed without a check.
bool boxes_agree(const nlohmann::json& a, const nlohmann::json& b, double tolerance) {
  // The comparison is written as !(difference <= tolerance) so that a NaN counts as disagreement;
  // "difference > tolerance" would be false for NaN and let it pass.
  for (const char* end : {"min", "max"})
    for (int k = 0; k < 3; ++k)
      if (!(std::fabs(a[end][k].get<double>() - b[end][k].get<double>()) <= tolerance)) return false;
  return true;
}

// The scene is placed twice by separate routes, once by Blender from the exported file and once by
// numpy from the manifest and the local vertices. Blender's importer turns glTF's Y-up back to
// Z-up, so both sets of boxes are in the manifest's own axes and can be compared directly.
TEST(SceneExportInterop, FixtureValidatesAndBlenderPlacesEveryMeshWhereSceneJsonDoes) {
  const fs::path dir = testing::scratch_dir("scene-export-fixture");
  const std::string text = manifest_text();
  const SceneManifest scene = testing::manifest_of(text);
  testing::ExportSources sources;
  sources.meshes.emplace("crate", crate());
  sources.meshes.emplace("body", body());
  // Three by two pixels, fully opaque and all different, so swapped rows, columns or dimensions
  // would show in the pixel comparison.
  sources.textures.emplace("bark", TexturePixels{{10,  20,  30,  255, 40,  50,  60,  255, 70,  80,  90,  255,
                                                  100, 110, 120, 255, 130, 140, 150, 255, 160, 170, 180, 255},
                                                 3,
                                                 2});
  // Alphas of 0, 200, 255 and 1. The first pixel is fully transparent yet green, so an encoder
  // that cleared or premultiplied hidden colours would be caught.
  sources.textures.emplace("leaf", TexturePixels{{0, 255, 0, 0, 0, 200, 0, 200, 0, 100, 0, 255, 9, 9, 9, 1}, 2, 2});
  auto out = export_scene_gltf(sources.input(scene, "Vantolin 3.10.0"));
  ASSERT_TRUE(out.ok()) << out.error();
  // base and arm share the crate with its own materials, hand needs a second crate for its
  // replaced list, and hero brings the body.
  EXPECT_EQ(out->meshes_written, 3u);
  // Both written crates count, 12 + 12, and the body adds 2; the second node that uses the shared
  // crate adds nothing.
  EXPECT_EQ(out->triangles_written, 26u);
  EXPECT_EQ(out->textures_written, 2u);
  // One each for the unloaded texture "gone", the unloaded mesh "lost", the light, the camera and
  // the skinned mesh. hand doesn't warn about "gone" again, since its list holds just "green".
  EXPECT_EQ(out->warnings.size(), 5u);
  const fs::path glb = dir / "fixture.glb";
  testing::write_file(glb, out->glb);
  // Beside it a scene of no nodes and one whose every mesh is missing.
  const fs::path empty = dir / "empty.glb", missing = dir / "missing.glb";
  const SceneManifest nothing = testing::manifest_of(R"({"manifestVersion":9})");
  testing::write_file(empty, export_scene_gltf(testing::ExportSources{}.input(nothing)).value().glb);
  // The same manifest with no sources at all, so its nodes remain while no mesh can be written.
  testing::write_file(missing, export_scene_gltf(testing::ExportSources{}.input(scene)).value().glb);
  testing::expect_valid_glb_files({glb, empty, missing}, "scene-export-fixture-validate");

  const nlohmann::json blender = run_blender(dir, kWorldBoxes, {glb.string()});
  // One entry is expected per file passed in. Stopping here keeps blender[0] below from indexing a
  // failed or unreadable report.
  ASSERT_TRUE(blender.is_array() && blender.size() == 1) << blender.dump();
  const auto composed_text = testing::run_debian_python("scene-export-fixture-compose", kComposedBoxes,
                                                        text + "\n" + local_positions_json(sources));
  ASSERT_TRUE(composed_text);
  const nlohmann::json composed = nlohmann::json::parse(*composed_text);
  // base, arm, hand and hero. ghost names a mesh without positions, and lamp and eye name none.
  ASSERT_EQ(composed.size(), 4u) << composed.dump();
  // The loop below looks up composed names in Blender's boxes, so it would not notice an extra
  // mesh object; this count does.
  EXPECT_EQ(blender[0].size(), composed.size()) << blender.dump();
  for (const auto& [name, box] : composed.items()) {
    ASSERT_TRUE(blender[0].contains(name)) << name << " is not among " << blender[0].dump();
    // The file stores positions as 32-bit floats while numpy composes in doubles, so exact
    // equality can't be expected.
    EXPECT_TRUE(boxes_agree(blender[0][name], box, 1e-5)) << name << ": " << blender[0][name] << " vs " << box;
  }

  // Every embedded PNG passes pngcheck and PIL reads back its exact pixels.
  auto doc = load_gltf(out->glb);
  ASSERT_TRUE(doc.ok()) << doc.error();
  ASSERT_EQ(doc->images.size(), 2u);
  std::string pil_input;
  for (std::size_t i = 0; i < doc->images.size(); ++i) {
    // The image's name is the texture id, which leads back to the source pixels without relying on
    // the order of images. An unknown name makes at() throw and fails the test.
    const std::string name = doc->images[i].members.get("name")->if_string()->text;
    const TexturePixels& pixels = sources.textures.at(name);
    const fs::path png = dir / (name + ".png"), raw = dir / (name + ".rgba");
    testing::write_file(png, doc->images[i].bytes);
    testing::write_file(raw, pixels.rgba);
    EXPECT_EQ(testing::run("pngcheck -q '" + png.string() + "' >/dev/null 2>&1"), 0) << png;
    // One tab-separated line per image. The last newline leaves an empty piece after the split,
    // which the script skips.
    pil_input += png.string() + "\t" + raw.string() + "\t" + std::to_string(pixels.width) + "\t" +
                 std::to_string(pixels.height) + "\n";
  }
  // The mode must be RGBA as well as the bytes equal, so a file stored as RGB or with a palette is
  // reported even if it would look the same. tobytes() gives four bytes a pixel, row by row from
  // the top, which is the layout of the source pixels.
  constexpr std::string_view kPixels = R"(
import sys
from PIL import Image
for line in open(sys.argv[1]).read().split('\n'):
    if not line: continue
    png, raw, w, h = line.split('\t')
    im = Image.open(png)
    same = im.mode == 'RGBA' and im.size == (int(w), int(h)) and im.tobytes() == open(raw, 'rb').read()
    print('same' if same else 'differs %s %s' % (im.mode, im.size))
)";
  const auto pil = testing::run_debian_python("scene-export-fixture-pil", kPixels, pil_input);
  ASSERT_TRUE(pil);
  EXPECT_EQ(*pil, "same\nsame\n");
}

// Opens the files as a bundle and exports it as the Scenes workspace would.
Bytes export_files(const SceneFiles& files) {
  testing::MemoryBundleReader reader;
  reader.files = files;
  auto loaded = load_bundle(reader);
  auto* bundle = std::get_if<LoadedBundle>(&loaded);
  // The message is evaluated when the expectation fails, which is exactly when the variant holds
  // the error; std::get would throw otherwise.
  EXPECT_TRUE(bundle) << std::get<BundleLoadError>(loaded).message;
  // GoogleTest's ASSERT macros need a function that returns void, so this helper records the
  // failure above and leaves by hand with an empty result.
  if (!bundle) return {};
  EXPECT_TRUE(bundle->warnings.empty()) << bundle->warnings.front();
  const testing::ExportSources sources = testing::sources_of(*bundle);
  // Confirms that no mesh of the bundle was lost on the way to the exporter's sources.
  EXPECT_EQ(sources.meshes.size(), bundle->meshes.size());
  auto out = export_scene_gltf(sources.input(bundle->document.manifest, "Vantolin 3.10.0"));
  EXPECT_TRUE(out.ok()) << out.error();
  // A warning counts as a failure here, because these bundles should export whole. The repeated
  // out.ok() tests keep the condition and the message from reading the result of a failed export.
  EXPECT_TRUE(out.ok() && out->warnings.empty()) << (out.ok() && !out->warnings.empty() ? out->warnings[0] : "");
  return out.ok() ? std::move(out->glb) : Bytes{};
}

// Cube (two materials), cone and sphere under one another, turned and scaled, with colours.
constexpr std::string_view kMakeHierarchy = R"(
import sys, math, numpy
numpy.bool = bool
import bpy
out = sys.argv[sys.argv.index('--') + 1]
bpy.ops.wm.read_factory_settings(use_empty=True)
def material(name, rgba):
    m = bpy.data.materials.new(name)
    m.use_nodes = True
    m.node_tree.nodes['Principled BSDF'].inputs['Base Color'].default_value = rgba
    return m
bpy.ops.mesh.primitive_cube_add(size=2, location=(1, 2, 3), rotation=(0.3, 0, math.radians(30)))
top = bpy.context.object
top.scale = (2, 1, 0.5)
top.data.materials.append(material('Brick', (0.8, 0.2, 0.1, 1)))
top.data.materials.append(material('Mortar', (0.5, 0.5, 0.45, 1)))
for p in top.data.polygons: p.material_index = p.index % 2
bpy.ops.mesh.primitive_cone_add(location=(0, 4, -1), rotation=(math.radians(90), 0, 0))
mid = bpy.context.object
mid.data.materials.append(material('Leaf', (0.1, 0.6, 0.2, 1)))
mid.parent = top
bpy.ops.mesh.primitive_uv_sphere_add(radius=3, location=(2, 0, 5))
low = bpy.context.object
low.scale = (1, 3, 1)
low.data.materials.append(material('Stone', (0.3, 0.3, 0.35, 1)))
low.parent = mid
bpy.ops.export_scene.gltf(filepath=out, export_format='GLB')
)";

// Two source files become bundles, which are exported directly, then packed into one scene, then
// split again from that pack. Each stage is compared with the original sources, so an error that
// builds up over the stages is still measured from the start. The order hierarchy, grid holds
// throughout: inputs, sources, offsets, parts and jobs are matched by index.
TEST(SceneExportInterop, RoundTripsPacksAndSplitsLandWhereTheirSourcesPutThem) {
  const fs::path dir = testing::scratch_dir("scene-export-round-trip");
  const fs::path hierarchy = dir / "hierarchy.glb";
  {
    const fs::path script = dir / "make.py";
    testing::write_text(script, std::string(kMakeHierarchy));
    // An assertion rather than an expectation, since the bundle conversion below reads the file
    // this run writes.
    ASSERT_EQ(testing::run("blender -b --factory-startup --python-exit-code 3 --python '" + script.string() + "' -- '" +
                           hierarchy.string() + "' >'" + (dir / "make.log").string() + "' 2>&1"),
              0)
        << "Blender failed (scripts/install-deps.sh installs it)";
  }
  const testing::GeneratedScene grid = testing::generated_scene_glb(8, 16);
  const fs::path grid_source = dir / "grid.glb";
  // Blender and the comparison jobs need the grid as a file, while the bundle conversion takes the
  // bytes in memory.
  testing::write_file(grid_source, grid.glb);

  const SavedBundle inputs[] = {
      {"hierarchy", testing::bundle_files_of_glb(testing::read_file(hierarchy), "hierarchy", {})},
      {"grid", testing::bundle_files_of_glb(grid.glb, "grid", grid.textures)}};
  const fs::path sources[] = {hierarchy, grid_source};

  // Collects five files for the validator: two direct exports, the pack and two parts. There are
  // six jobs, as the pack is compared with both sources.
  std::vector<fs::path> written;
  nlohmann::json jobs = nlohmann::json::array();
  for (int i = 0; i < 2; ++i) {
    written.push_back(dir / (inputs[i].name + ".out.glb"));
    testing::write_file(written.back(), export_files(inputs[i].files));
    jobs.push_back(
        {{"ref", sources[i].string()}, {"test", written.back().string()}, {"offset", {0, 0, 0}}, {"uv", true}});
  }

  // Placed side by side, the scenes no longer sit at their original places, so later jobs need an
  // offset for each.
  ScenePackOptions pack_options;
  pack_options.side_by_side = true;
  pack_options.gap = 0.5;
  auto packed = combine_scenes({inputs[0], inputs[1]}, pack_options);
  ASSERT_TRUE(packed.ok()) << packed.error();
  const SceneManifest pack_scene =
      testing::manifest_of(std::string(packed->files.at("scene.json").begin(), packed->files.at("scene.json").end()));
  // One root per input, in input order. Its translation is how far that input was moved, and the
  // comparison adds it to the source's positions.
  ASSERT_EQ(pack_scene.roots.size(), 2u);
  std::vector<Vec3> offsets;
  for (std::size_t r : pack_scene.roots) offsets.push_back(pack_scene.nodes[r].translation);
  // Equal offsets would mean the two scenes were not set apart, leaving the placement untested.
  EXPECT_NE(offsets[0], offsets[1]);
  written.push_back(dir / "pack.glb");
  testing::write_file(written.back(), export_files(packed->files));
  // The pack holds the objects of both scenes. The comparison walks the names of the source and
  // looks them up in the pack, so the other scene's objects don't disturb it.
  for (int i = 0; i < 2; ++i)
    jobs.push_back(
        {{"ref", sources[i].string()}, {"test", written.back().string()}, {"offset", offsets[i]}, {"uv", true}});

  auto parts = split_scene(SavedBundle{"pack", packed->files}, {});
  ASSERT_TRUE(parts.ok()) << parts.error();
  ASSERT_EQ(parts->parts.size(), 2u);
  // The parts are expected where they stood in the pack, not moved back to their original places,
  // so they use the same offsets.
  for (int i = 0; i < 2; ++i) {
    written.push_back(dir / ("part" + std::to_string(i) + ".glb"));
    testing::write_file(written.back(), export_files(parts->parts[i].files));
    jobs.push_back(
        {{"ref", sources[i].string()}, {"test", written.back().string()}, {"offset", offsets[i]}, {"uv", true}});
  }
  testing::expect_valid_glb_files(written, "scene-export-round-trip-validate");

  testing::write_text(dir / "jobs.json", jobs.dump());
  const nlohmann::json report = run_blender(dir, kCompareImports, {(dir / "jobs.json").string()});
  ASSERT_TRUE(report.is_array() && report.size() == jobs.size()) << report.dump();
  // The first count belongs to the cube, cone and sphere, the second to the generated grid. Jobs
  // alternate between the two sources, so j % 2 picks the right one; a new job must keep that
  // alternation.
  const std::size_t objects[] = {3, 200};
  for (std::size_t j = 0; j < jobs.size(); ++j) {
    const nlohmann::json& r = report[j];
    const std::string what = jobs[j]["test"].get<std::string>() + " against " + jobs[j]["ref"].get<std::string>();
    EXPECT_EQ(r["objects"], objects[j % 2]) << what << ": " << r.dump();
    EXPECT_TRUE(r["missing"].empty()) << what << ": " << r.dump();
    // Half of a 1/1024 step, about 0.000488, plus a little for float rounding. The script has
    // already divided by the object's scale: with a scale of 3 along y and no turn, a local error
    // of 1/2048 moves the vertex by 3/2048 and is reported as 1/2048.
    EXPECT_LE(r["pos"].get<double>(), 1.0 / 2048 + 1e-6) << what;
    // A corner with no source corner near its place is reported as 1e9, so this limit also catches
    // corners that were moved or invented.
    EXPECT_LE(r["uv"].get<double>(), 1.0 / 8192) << what;
    // Differing numbers of material slots are reported as 1e9 too. The colours are sorted before
    // they are compared, so a change in slot order alone passes.
    EXPECT_LE(r["colour"].get<double>(), 1e-6) << what;
  }
}

}  // namespace
}  // namespace vantolin::core
