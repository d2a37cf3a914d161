// Draw scenes of the glTF sample models (embedded by glTF-Transform) against independent tools:
// the world box by @gltf-transform/core's getBounds, triangle counts by Blender's import and
// texture pixels by PIL. JPEG and WebP textures decode through the program's codec set.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "foundation/tests/node_tool.h"
#include "vantolin-codecs/codec_set.h"
#include "vantolin-core/model/gltf/document/document_helpers.h"
#include "vantolin-core/model/gltf/document/index_value.h"
#include "vantolin-core/model/gltf/read/read.h"
#include "vantolin-core/tests/gltf_fixture.h"
#include "vantolin-core/tests/gltf_interop_runs.h"
#include "vantolin-core/tests/gltf_samples.h"
#include "vantolin-core/tests/interop_tools.h"
#include "vantolin-ui/draw/scene.h"

namespace vantolin::ui {
namespace {

namespace fs = std::filesystem;
using core::testing::fields;
using core::testing::kNpm;
using core::testing::kSamples;
using core::testing::read_file;
using core::testing::split_lines;

// Input: the npm folder, then one file a line. Per file "path<TAB>min x y z max x y z<TAB>aligned"
// for the default scene (the first without one), or "path<TAB>none"; aligned is 1 when every
// drawn node's world matrix maps the axes onto axes, so that a box's corners bound it exactly.
constexpr std::string_view kBoundsScript = R"(
import { createRequire } from 'module';
import fs from 'fs';
const lines = fs.readFileSync(process.argv[2], 'utf8').split('\n').filter(Boolean);
const require = createRequire(lines.shift() + '/');
const { NodeIO, Logger, getBounds } = require('@gltf-transform/core');
const { ALL_EXTENSIONS } = require('@gltf-transform/extensions');
const io = new NodeIO().setLogger(new Logger(Logger.Verbosity.SILENT)).registerExtensions(ALL_EXTENSIONS);
const out = [];
for (const file of lines) {
  try {
    const doc = await io.read(file);
    const root = doc.getRoot();
    const scene = root.getDefaultScene() || root.listScenes()[0];
    if (!scene) { out.push(file + '\tnone'); continue; }
    const b = getBounds(scene);
    let aligned = 1;
    for (const child of scene.listChildren()) child.traverse((node) => {
      if (!node.getMesh()) return;
      const m = node.getWorldMatrix();
      for (let c = 0; c < 3; ++c) {
        if ([0, 1, 2].filter((r) => Math.abs(m[4 * c + r]) > 1e-12).length > 1) aligned = 0;
      }
    });
    out.push(file + '\t' + [...b.min, ...b.max].join(' ') + '\t' + aligned);
  } catch (e) { out.push(file + '\tnone'); }
}
console.log(out.join('\n'));
)";

// Per file the polygons of the imported scene's mesh objects, or -1 when the import fails.
constexpr std::string_view kPolygonsScript = R"(
import sys, json, numpy
numpy.bool = bool
import bpy
args = sys.argv[sys.argv.index('--') + 1:]
out = []
errors = []
for path in args[1:]:
    bpy.ops.wm.read_factory_settings(use_empty=True)
    try:
        bpy.ops.import_scene.gltf(filepath=path)
        out.append(sum(len(o.data.polygons) for o in bpy.context.scene.objects if o.type == 'MESH'))
    except Exception as e:
        out.append(-1)
        errors.append(path + ': ' + str(e).replace('\n', ' ')[:300])
json.dump(out, open(args[0], 'w'))
open(args[0] + '.errors', 'w').write('\n'.join(errors))
)";

// Input: one image file a line; writes each decoded as RGBA beside it (".rgba") and prints its size.
constexpr std::string_view kPilScript = R"(
import sys
from PIL import Image
for path in open(sys.argv[1]).read().split('\n'):
    if not path: continue
    image = Image.open(path).convert('RGBA')
    open(path + '.rgba', 'wb').write(image.tobytes())
    print(image.width, image.height)
)";

// Writes a 61 × 37 JPEG of a colour gradient to the path on the input's first line.
constexpr std::string_view kJpegScript = R"(
import sys
from PIL import Image
path = open(sys.argv[1]).read().split('\n')[0]
image = Image.new('RGB', (61, 37))
image.putdata([(x * 4, y * 6, (x * y) % 256) for y in range(37) for x in range(61)])
image.save(path, quality=90)
)";

// A sample copy that reads, with no skin and no morph target (their boxes follow a pose).
struct Sample {
  fs::path file;
  core::GltfDocument document;
};

bool skinned_or_morphed(const core::GltfDocument& document) {
  if (document.root.get("skins")) return true;
  bool morphed = false;
  const auto meshes = core::mesh_count(document.root);
  for (std::uint64_t m = 0; m < meshes; ++m) {
    for (const core::JsonObject* p : core::mesh_primitives(document.root, m)) morphed |= p->contains_key("targets");
  }
  return morphed;
}

// The copies glTF-Transform makes of the samples, read.
const std::vector<Sample>& samples() {
  static const std::vector<Sample> out = [] {
    std::vector<Sample> read;
    const fs::path dir = core::testing::scratch_dir("draw-scene-samples");
    std::vector<std::array<std::string, 3>> jobs;
    for (const fs::path& sample : core::testing::sample_files()) {
      jobs.push_back({"copy", sample.string(), (dir / (core::testing::flat_name(sample) + ".glb")).string()});
    }
    // The make script's files are named per process: the tests of this file run side by side,
    // and one's outputs go when its process ends.
    for (const fs::path& file : core::testing::peer_make("draw_scene_samples-" + std::to_string(::getpid()), jobs)) {
      const auto bytes = read_file(file);
      auto document = core::load_gltf(bytes);
      if (!document || skinned_or_morphed(*document)) continue;
      read.push_back({file, std::move(*document)});
    }
    return read;
  }();
  return out;
}

const codecs::CodecSet kCodecs{};

DrawScene build(const core::GltfDocument& document) { return build_draw_scene(document, {.decoders = &kCodecs}); }

TEST(DrawSceneInterop, BoundsMatchGltfTransformGetBounds) {
  ASSERT_TRUE(fs::exists(kSamples)) << "assimp-testmodels is missing (scripts/install-deps.sh installs it)";
  ASSERT_TRUE(fs::exists(kNpm / "@gltf-transform" / "core")) << "run scripts/install-deps.sh";
  const auto& models = samples();
  ASSERT_GE(models.size(), 30u);
  std::string input = kNpm.string() + "\n";
  for (const Sample& s : models) input += s.file.string() + "\n";
  const auto output = core::testing::run_node("draw_scene_bounds", kBoundsScript, input);
  ASSERT_TRUE(output);
  const auto lines = split_lines(*output);
  ASSERT_EQ(lines.size(), models.size());
  std::size_t exact = 0, contained = 0;
  for (std::size_t i = 0; i < models.size(); ++i) {
    const auto f = fields(lines[i]);
    ASSERT_EQ(f.at(0), models[i].file.string());
    if (f.at(1) == "none") continue;
    std::vector<double> peer;
    for (const char* p = f.at(1).c_str(); *p;) {
      char* end = nullptr;
      peer.push_back(std::strtod(p, &end));
      p = end;
    }
    ASSERT_EQ(peer.size(), 6u) << lines[i];
    if (!std::isfinite(peer[0]) || peer[3] < peer[0]) continue;  // nothing drawn in the peer's eyes
    const DrawScene scene = build(models[i].document);
    double peer_size = 0;
    for (int a = 0; a < 3; ++a) peer_size = std::max(peer_size, peer[3 + a] - peer[a]);
    if (!(peer_size > 0)) peer_size = 1;
    const double tolerance = 1e-6 * peer_size;
    if (f.at(2) == "1") {
      // Axis-aligned placements: the transformed box corners are the vertices' own box.
      EXPECT_NEAR(scene.size, peer_size, tolerance) << models[i].file;
      for (int a = 0; a < 3; ++a) {
        EXPECT_NEAR(scene.center[a], (peer[a] + peer[3 + a]) * 0.5, tolerance) << models[i].file << " axis " << a;
      }
      ++exact;
    } else {
      // A rotated node's box corners reach beyond its vertices: the box holds the peer's.
      for (int a = 0; a < 3; ++a) {
        EXPECT_LE(scene.center[a] - scene.size * 0.5, peer[a] + tolerance) << models[i].file << " axis " << a;
        EXPECT_GE(scene.center[a] + scene.size * 0.5, peer[3 + a] - tolerance) << models[i].file << " axis " << a;
      }
      EXPECT_GE(scene.size, peer_size - tolerance) << models[i].file;
      ++contained;
    }
  }
  EXPECT_GE(exact, 20u);
  std::cout << exact << " samples matched exactly, " << contained << " rotated ones by containment\n";
}

TEST(DrawSceneInterop, TriangleCountsMatchBlender) {
  ASSERT_TRUE(fs::exists(kSamples)) << "assimp-testmodels is missing (scripts/install-deps.sh installs it)";
  const auto& models = samples();
  ASSERT_GE(models.size(), 30u);
  std::vector<fs::path> files;
  for (const Sample& s : models) files.push_back(s.file);
  const fs::path dir = core::testing::scratch_dir("draw-scene-blender");
  const auto report = core::testing::blender_report(dir, kPolygonsScript, files);
  ASSERT_TRUE(report);
  std::size_t compared = 0;
  for (std::size_t i = 0; i < models.size(); ++i) {
    const double* polygons = (*report)[i].if_number();
    ASSERT_TRUE(polygons);
    if (*polygons < 0) continue;  // Blender cannot import it
    // Blender drops the triangles that repeat a vertex (2CylinderEngine has 11,154); they
    // still count here.
    const DrawScene scene = build(models[i].document);
    std::uint64_t repeated = 0;
    for (const DrawNode& node : scene.assets.nodes) {
      if (!node.mesh) continue;
      const auto& indices = scene.assets.meshes[*node.mesh]->indices;
      std::uint64_t in_mesh = 0;
      for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
        in_mesh += indices[t] == indices[t + 1] || indices[t + 1] == indices[t + 2] || indices[t] == indices[t + 2];
      }
      repeated += in_mesh * (node.instances ? node.instances->size() : 1);
    }
    EXPECT_EQ(static_cast<double>(scene.triangle_count - repeated), *polygons) << models[i].file;
    ++compared;
  }
  EXPECT_GE(compared, 25u) << "Blender's import errors: " << [&] {
    std::ifstream errors(dir / "report.json.errors");
    return std::string(std::istreambuf_iterator<char>(errors), {});
  }();
}

TEST(DrawSceneInterop, TexturePixelsMatchPil) {
  ASSERT_TRUE(core::testing::have_pil()) << "Debian's python3-pil comes with scripts/install-deps.sh";
  const fs::path dir = core::testing::scratch_dir("draw-scene-pil");
  // Per sample, the images its drawn base-colour textures use, by texture slot.
  struct Texture {
    const DrawTexture* texture;
    fs::path file;
    bool png;
  };
  std::vector<DrawScene> scenes;
  scenes.reserve(samples().size() + 1);  // the textures point into them
  std::vector<Texture> textures;
  std::string input;
  for (const Sample& s : samples()) {
    const DrawScene& scene = scenes.emplace_back(build(s.document));
    std::set<std::uint64_t> seen;
    for (const DrawPrimitive& p : scene.primitives) {
      const auto slot = scene.assets.nodes[p.node].materials[p.slot].texture;
      if (!slot || !seen.insert(*slot).second || !p.material) continue;
      // The glTF texture behind the slot: the material's base-colour texture and its source.
      const auto* materials = s.document.root.get("materials")->if_array();
      const auto* pbr = (*materials)[*p.material].get("pbrMetallicRoughness");
      const auto index = core::json_index_value(pbr->get("baseColorTexture")->get("index"));
      const auto& texture = (*s.document.root.get("textures")->if_array())[*index];
      const auto source = core::json_index_value(texture.get("source"));
      ASSERT_TRUE(source) << s.file;
      const auto& bytes = s.document.images.at(*source).bytes;
      const fs::path file = dir / (s.file.stem().string() + "-" + std::to_string(*slot));
      core::testing::write_file(file, bytes);
      input += file.string() + "\n";
      textures.push_back({&scene.assets.textures.at(*slot), file, bytes.size() > 4 && bytes[1] == 'P'});
    }
  }
  // No sample draws a JPEG base colour: one made by PIL stands in.
  const fs::path jpeg = dir / "gradient.jpg";
  ASSERT_TRUE(core::testing::run_debian_python("draw_scene_jpeg", kJpegScript, jpeg.string() + "\n"));
  auto document = core::testing::document_of(
      R"({"meshes":[{"primitives":[{"attributes":{"POSITION":0,"TEXCOORD_0":1},"material":0}]}],
          "materials":[{"pbrMetallicRoughness":{"baseColorTexture":{"index":0}}}],"textures":[{"source":0}],
          "nodes":[{"mesh":0}],"scenes":[{"nodes":[0]}]})",
      {core::testing::make_accessor(core::ElementType::Vec3, core::ComponentType::F32, {0, 0, 0, 1, 0, 0, 0, 1, 0}),
       core::testing::make_accessor(core::ElementType::Vec2, core::ComponentType::F32, {0, 0, 1, 0, 0, 1})});
  document.images.push_back(core::GltfImage{.bytes = read_file(jpeg), .mime_type = "image/jpeg"});
  const DrawScene& made = scenes.emplace_back(build(document));
  ASSERT_EQ(made.assets.textures.size(), 1u) << (made.warnings.empty() ? "" : made.warnings[0]);
  textures.push_back({&made.assets.textures[0], jpeg, false});
  input += jpeg.string() + "\n";
  ASSERT_GE(textures.size(), 10u);
  const auto output = core::testing::run_debian_python("draw_scene_pil", kPilScript, input);
  ASSERT_TRUE(output);
  const auto lines = split_lines(*output);
  ASSERT_EQ(lines.size(), textures.size());
  std::size_t jpegs = 0;
  for (std::size_t i = 0; i < textures.size(); ++i) {
    const DrawTexture& t = *textures[i].texture;
    EXPECT_EQ(lines[i], std::to_string(t.width) + " " + std::to_string(t.height)) << textures[i].file;
    const auto pil = read_file(textures[i].file.string() + ".rgba");
    ASSERT_EQ(pil.size(), t.pixels->size()) << textures[i].file;
    int worst = 0;
    for (std::size_t k = 0; k < pil.size(); ++k) worst = std::max(worst, std::abs(int(pil[k]) - int((*t.pixels)[k])));
    EXPECT_LE(worst, textures[i].png ? 0 : 1) << textures[i].file;
    jpegs += !textures[i].png;
  }
  EXPECT_GE(jpegs, 1u);
}

}  // namespace
}  // namespace vantolin::ui
