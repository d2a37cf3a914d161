// glTF models turned into bundles against independent readers: Blender's importer for the
// Z-up mesh bounds, node's JSON.parse for scene.json.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "foundation/tests/node_tool.h"
#include "vantolin-core/model/gltf/read/read.h"
#include "vantolin-core/model/gltf/scene/scene_flatten.h"
#include "vantolin-core/model/scene_gltf/from_gltf.h"
#include "vantolin-core/tests/gltf_samples.h"
#include "vantolin-core/tests/interop_tools.h"
#include "zorb/zorb.h"

namespace vantolin::core {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

const fs::path kBox = testing::kSamples / "BoxTextured-glTF-Binary/BoxTextured.glb";
const fs::path kEngine = testing::kSamples / "2CylinderEngine-glTF-Binary/2CylinderEngine.glb";

// A turned, scaled three-level hierarchy of three meshes, exported as .glb.
constexpr std::string_view kMakeHierarchy = R"(
import sys, math, numpy
numpy.bool = bool
import bpy
out = sys.argv[sys.argv.index('--') + 1]
bpy.ops.wm.read_factory_settings(use_empty=True)
bpy.ops.mesh.primitive_cube_add(size=2, location=(1, 2, 3), rotation=(0.3, 0, math.radians(30)))
top = bpy.context.object
top.scale = (2, 1, 0.5)
top.data.name = 'Block'
bpy.ops.mesh.primitive_cone_add(location=(0, 4, -1), rotation=(math.radians(90), 0, 0))
mid = bpy.context.object
mid.data.name = 'Cone'
mid.parent = top
bpy.ops.mesh.primitive_uv_sphere_add(radius=3, location=(2, 0, 5))
low = bpy.context.object
low.scale = (1, 3, 1)
low.data.name = 'Ball'
low.parent = mid
bpy.ops.export_scene.gltf(filepath=out, export_format='GLB')
)";

// Per file the Z-up vertex bounds of every mesh Blender imports.
constexpr std::string_view kMeshBounds = R"(
import sys, json, numpy
numpy.bool = bool
import bpy
args = sys.argv[sys.argv.index('--') + 1:]
report = []
for path in args[1:]:
    bpy.ops.wm.read_factory_settings(use_empty=True)
    bpy.ops.import_scene.gltf(filepath=path)
    meshes = []
    for me in bpy.data.meshes:
        co = [v.co for v in me.vertices]
        if not co: continue
        meshes.append({'name': me.name,
                       'min': [min(c[a] for c in co) for a in range(3)],
                       'max': [max(c[a] for c in co) for a in range(3)]})
    report.append(meshes)
with open(args[0], 'w') as f: json.dump(report, f)
)";

// Blender ignores what follows "--", and the scripts look for their own arguments there. args[0]
// is the file the script writes, and its content is parsed as the result; for the hierarchy script
// that is a .glb, so the parse yields a discarded value, which that caller ignores.
nlohmann::json run_blender(const std::string& name, std::string_view script, const std::vector<std::string>& args) {
  const fs::path dir = testing::scratch_dir(name);
  const fs::path path = dir / "script.py";
  testing::write_text(path, std::string(script));
  // Without --python-exit-code Blender ends with 0 even when the script raises, and the exit check
  // below would pass. The single quotes keep paths with spaces in one piece.
  std::string command = "blender -b --factory-startup --python-exit-code 3 --python '" + path.string() + "' --";
  for (const auto& a : args) command += " '" + a + "'";
  EXPECT_EQ(testing::run(command + " >'" + (dir / "blender.log").string() + "' 2>&1"), 0)
      << "Blender failed (scripts/install-deps.sh installs it); see " << dir / "blender.log";
  if (args.empty()) return nullptr;
  const Bytes text = testing::read_file(args[0]);
  // With exceptions turned off, a report that is not JSON comes back as a discarded value, which
  // the caller's is_array() check turns into a test failure.
  return nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
}

// A 2×2 image: the indices pick from two RGBA palette entries, white at pixels 0 and 3 and dark
// grey at 1 and 2.
Bytes tiny_zorb() {
  const std::vector<std::uint8_t> indices{0, 1, 1, 0};
  const std::vector<std::uint8_t> palette{255, 255, 255, 255, 40, 40, 40, 255};
  return zorb::encodeZorb(indices, palette, 2, 2, std::nullopt).value();
}

// Runs the chain from file bytes to bundle and hands on the first error, so a test can look at the
// refusal of whichever step gave it.
Result<GltfBundle> bundle_of(const fs::path& file) {
  const Bytes bytes = testing::read_file(file);
  EXPECT_FALSE(bytes.empty()) << file << " is missing";
  auto document = load_gltf(bytes);
  if (!document) return fail(document.error());
  auto flat = flatten_gltf_scene(*document);
  if (!flat) return fail(flat.error());
  // Keyed by image number, so two materials with the same image share one entry. Each image gets
  // the same tiny ZORB, since these tests compare geometry and JSON, not pixels.
  std::map<std::uint64_t, GltfTextureFile> textures;
  for (const FlatMaterial& m : flat->materials) {
    if (m.base_color_image)
      textures[*m.base_color_image] = {"image_" + std::to_string(*m.base_color_image) + ".png", tiny_zorb()};
  }
  return bundle_from_gltf(*flat, file.stem().string(), textures, "3.10.0", "now");
}

// Relies on scene.json being the last file of the bundle.
nlohmann::json manifest_of(const GltfBundle& bundle) {
  const Bytes& text = bundle.files.back().second;
  return nlohmann::json::parse(text.begin(), text.end());
}

TEST(BundleFromGltfInterop, MeshBoundsEqualBlendersAndNodeReadsSceneJson) {
  const fs::path dir = testing::scratch_dir("scene-from-gltf-blender");
  const fs::path hierarchy = dir / "hierarchy.glb";
  run_blender("scene-from-gltf-make", kMakeHierarchy, {hierarchy.string()});
  // The order matters: manifests and Blender's report are both indexed by position here, and the
  // three-mesh check further down expects the hierarchy at index 1.
  const std::vector<fs::path> sources = {kBox, hierarchy};

  // The first argument is the report's path, the sources follow in the order of the manifests.
  std::vector<std::string> args = {(dir / "bounds.json").string()};
  std::vector<nlohmann::json> manifests;
  std::string node_input;
  for (const fs::path& source : sources) {
    auto bundle = bundle_of(source);
    ASSERT_TRUE(bundle.ok()) << source << ": " << bundle.error();
    manifests.push_back(manifest_of(*bundle));
    args.push_back(source.string());
    const Bytes& text = bundle->files.back().second;
    const fs::path json_path = dir / (source.stem().string() + ".scene.json");
    // Node gets the very bytes of the bundle, not a dump of the parsed manifest, so the written
    // text itself is put to the test.
    testing::write_file(json_path, text);
    node_input += json_path.string() + "\n";
  }
  const nlohmann::json report = run_blender("scene-from-gltf-bounds", kMeshBounds, args);
  ASSERT_TRUE(report.is_array() && report.size() == sources.size()) << report.dump();

  for (std::size_t s = 0; s < sources.size(); ++s) {
    const nlohmann::json& meshes = manifests[s]["assets"]["meshes"];
    // Blender's script leaves out meshes without vertices, so the counts compare meshes that have
    // geometry.
    ASSERT_EQ(meshes.size(), report[s].size()) << sources[s] << report[s].dump();
    // A Blender mesh can answer for one of ours only; two of ours with equal bounds need two in
    // the report.
    std::vector<bool> taken(report[s].size(), false);
    for (const nlohmann::json& mesh : meshes) {
      bool matched = false;
      // Meshes are paired by bounds, not by name or order: the first free one whose six numbers
      // all lie within 1e-6 is taken.
      for (std::size_t b = 0; b < report[s].size() && !matched; ++b) {
        if (taken[b]) continue;
        bool close = true;
        for (const char* end : {"min", "max"}) {
          for (int a = 0; a < 3; ++a)
            close =
                close && std::fabs(mesh["bounds"][end][a].get<double>() - report[s][b][end][a].get<double>()) <= 1e-6;
        }
        if (close) matched = taken[b] = true;
      }
      EXPECT_TRUE(matched) << sources[s] << ": " << mesh.dump() << " is not among Blender's " << report[s].dump();
    }
  }
  // Block, Cone and Ball: parenting must neither merge nor drop a mesh.
  EXPECT_EQ(manifests[1]["assets"]["meshes"].size(), 3u);

  constexpr std::string_view kParse = R"(
import fs from 'fs';
for (const f of fs.readFileSync(process.argv[2], 'utf8').split('\n').filter(Boolean)) {
  JSON.parse(fs.readFileSync(f, 'utf8'));
  console.log('parsed');
}
)";
  // JSON.parse throws on bad text and ends the script, so two "parsed" lines mean that both
  // manifests were read. The filter drops the empty piece after the last newline.
  auto parsed = testing::run_node("scene-from-gltf-parse", kParse, node_input);
  ASSERT_TRUE(parsed.has_value());
  EXPECT_EQ(*parsed, "parsed\nparsed\n");
}

TEST(BundleFromGltfInterop, FarVerticesOfTheEngineAreRefused) {
  auto bundle = bundle_of(kEngine);
  ASSERT_FALSE(bundle.ok());
  // Two fragments are looked for instead of the whole message, so the test does not depend on the
  // mesh name or the vertex count.
  EXPECT_NE(bundle.error().find("m from the mesh origin, which QESH cannot store"), std::string::npos)
      << bundle.error();
  EXPECT_NE(bundle.error().find("more than 32 m"), std::string::npos) << bundle.error();
}

}  // namespace
}  // namespace vantolin::core
