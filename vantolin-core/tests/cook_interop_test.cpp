// Cooked sample models checked from outside: their previews through the glTF validator and
// Blender, their vertices, UVs and normals against glTF-Transform's world-space source with
// scipy's nearest neighbours, their clips against the source samplers and their gzipped
// size against gzip itself (fails without the tools).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <span>

#include "hubo/helpers.h"

#include "hubo/read.h"
#include "vantolin-core/model/cook/cook.h"
#include "vantolin-core/tests/cook_grid_fixture.h"
#include "vantolin-core/tests/gltf_interop_runs.h"

namespace vantolin::core {
namespace {

using namespace testing;
using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

// Input: the npm folder, then "model\tout" lines. Writes each mesh vertex as 8 f64 (world
// position, normal, UV; NaN where absent) to out, and prints the images' sha256, sorted.
constexpr std::string_view kDumpScript = R"(
import { createRequire } from 'module';
import fs from 'fs';
import crypto from 'crypto';
const lines = fs.readFileSync(process.argv[2], 'utf8').split('\n').filter(Boolean);
const require = createRequire(lines.shift() + '/');
const { NodeIO, Logger } = require('@gltf-transform/core');
const io = new NodeIO().setLogger(new Logger(Logger.Verbosity.SILENT));
for (const line of lines) {
  const [file, out] = line.split('\t');
  const doc = await io.read(file);
  const rows = [];
  for (const node of doc.getRoot().listNodes()) {
    const mesh = node.getMesh();
    if (!mesh) continue;
    const m = node.getWorldMatrix();
    for (const prim of mesh.listPrimitives()) {
      const pos = prim.getAttribute('POSITION'), nrm = prim.getAttribute('NORMAL'), uv = prim.getAttribute('TEXCOORD_0');
      if (!pos) continue;
      const p = [], n = [], t = [];
      for (let i = 0; i < pos.getCount(); i++) {
        pos.getElement(i, p);
        const w = [0, 1, 2].map(r => m[r] * p[0] + m[4 + r] * p[1] + m[8 + r] * p[2] + m[12 + r]);
        const nn = nrm ? nrm.getElement(i, n) : [NaN, NaN, NaN];
        const tt = uv ? uv.getElement(i, t) : [NaN, NaN];
        rows.push(...w, ...nn, ...tt);
      }
    }
  }
  fs.writeFileSync(out, Buffer.from(new Float64Array(rows).buffer));
  const hashes = doc.getRoot().listTextures().map(t => crypto.createHash('sha256').update(t.getImage()).digest('hex'));
  console.log(hashes.sort().join(',') || '-');
}
)";

// Input: "source\tpreview" lines of dumps. Prints per pair: the farthest preview vertex from
// any source vertex, the farthest source vertex from any preview vertex, the largest UV
// difference and normal angle (degrees) against the nearest source vertex.
constexpr std::string_view kBoundsScript = R"(
import sys, numpy as np
from scipy.spatial import cKDTree
for line in open(sys.argv[1]).read().split('\n'):
    if not line: continue
    s, p = [np.fromfile(f, dtype='<f8').reshape(-1, 8) for f in line.split('\t')]
    d, i = cKDTree(s[:, :3]).query(p[:, :3])
    back = cKDTree(p[:, :3]).query(s[:, :3])[0]
    uv = np.abs(p[:, 6:8] - s[i, 6:8]).max() if not np.isnan(p[:, 6:8]).any() else -1
    if np.isnan(p[:, 3:6]).any() or np.isnan(s[:, 3:6]).any() or (np.linalg.norm(s[:, 3:6], axis=1) == 0).any():
        angle = -1
    else:
        a = p[:, 3:6] / np.linalg.norm(p[:, 3:6], axis=1)[:, None]
        b = s[i, 3:6] / np.linalg.norm(s[i, 3:6], axis=1)[:, None]
        angle = np.degrees(np.arccos(np.clip((a * b).sum(axis=1), -1, 1))).max()
    print('%.9g\t%.9g\t%.9g\t%.9g\t%.9g' % (d.max(), back.max(), uv, angle, np.abs(s[:, :3]).max()))
)";

// Per file: mesh objects, their polygons and vertices, armature bones and the sha256 of the
// images, sorted.
constexpr std::string_view kBlenderScript = R"(
import sys, json, hashlib, numpy
numpy.bool = bool
import bpy
args = sys.argv[sys.argv.index('--') + 1:]
report = []
for path in args[1:]:
    bpy.ops.wm.read_factory_settings(use_empty=True)
    bpy.ops.import_scene.gltf(filepath=path)
    meshes = [o for o in bpy.data.objects if o.type == 'MESH']
    bones = sum(len(a.bones) for a in bpy.data.armatures)
    images = sorted(hashlib.sha256(bytes(i.packed_file.data)).hexdigest() for i in bpy.data.images if i.packed_file)
    report.append({'meshes': len(meshes), 'polygons': sum(len(o.data.polygons) for o in meshes),
                   'vertices': sum(len(o.data.vertices) for o in meshes), 'bones': bones,
                   'images': ','.join(images) or '-'})
json.dump(report, open(args[0], 'w'))
)";

// Cooks five models and keeps for each its source GLB, preview, .hubo and report, so that outside
// tools can check the report's claims. CookInterop cooks a model on first request and caches it;
// the tests then read the files from the scratch directory or the result from memory. The node,
// Python and Blender scripts get their work as lists of paths and answer in the same order, so
// results are matched to models by position. The scripts that compare geometry need the vertex
// dumps written first.
struct Cooked {
  std::string name;
  fs::path source, preview, hubo;
  CookResult result;
};

// The three paths are filled in before the cook, so a failed cook still returns a usable name and
// paths beside a default result. The failure is recorded as a non-fatal expectation, and the tests
// that use the model go on from there.
Cooked cook_file(const fs::path& dir, const std::string& name, const Bytes& glb, const HuboSettings& settings = {}) {
  Cooked c{name, dir / (name + ".src.glb"), dir / (name + ".preview.glb"), dir / (name + ".hubo"), {}};
  // The source goes to disk too, because the outside tools read it by path while cook_hubo takes
  // the bytes.
  write_file(c.source, glb);
  auto cooked = cook_hubo(glb, settings, 1);
  EXPECT_TRUE(cooked) << name << ": " << (cooked ? "" : cooked.error());
  if (!cooked) return c;
  c.result = std::move(*cooked);
  write_file(c.preview, c.result.preview);
  write_file(c.hubo, c.result.hubo);
  return c;
}

// Packs a sample that consists of a .gltf into one .glb through gltf-transform's copy command,
// since cook_file takes a single block of bytes. The .glb ending of the output path selects the
// binary format. A non-zero exit status is recorded, and the output is read regardless.
Bytes copied_sample(const fs::path& dir, const std::string& relative) {
  const fs::path out = dir / (fs::path(relative).stem().string() + ".copy.glb");
  EXPECT_EQ(run((kNpm / ".bin" / "gltf-transform").string() + " copy '" + (kSamples / relative).string() + "' '" +
                out.string() + "' >/dev/null 2>&1"),
            0)
      << "gltf-transform comes with scripts/install-deps.sh";
  return read_file(out);
}

// Triangles of three distinct corners, each set of corners once.
std::uint64_t blender_faces(const std::vector<std::uint32_t>& indices) {
  std::set<std::array<std::uint32_t, 3>> faces;
  // The bound t + 2 keeps the three reads inside the list; one or two leftover indices are
  // ignored, and an empty list gives 0.
  for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
    std::array<std::uint32_t, 3> f{indices[t], indices[t + 1], indices[t + 2]};
    // Sorting removes the starting corner and the winding from the key: (4, 2, 7) and (7, 4, 2)
    // both become (2, 4, 7) and count once.
    std::sort(f.begin(), f.end());
    // Equal corners are neighbours after the sort, so two comparisons are enough: (5, 3, 5)
    // becomes (3, 5, 5) and is left out.
    if (f[0] != f[1] && f[1] != f[2]) faces.insert(f);
  }
  return faces.size();
}

// Takes one bound for the whole file, because the vertex dumps pool the vertices of a model's
// meshes and no longer say which mesh a vertex came from. A report without meshes gives 0.
double largest_position_error(const CookReport& r) {
  double e = 0;
  for (const auto& m : r.meshes) e = std::max(e, m.position_error);
  return e;
}

// The grid's cells: past 65,536 vertices, so its indices need 32 bits as the full grid's do,
// at an eighth of the full grid's triangles.
constexpr std::uint32_t kGridCells = 256;

// Holds the scratch directory and the cooked models for the whole suite, so tests that run in the
// same process share them. The tests go through get() or models() and treat what they receive as
// read-only.
class CookInterop : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new fs::path(scratch_dir("cook_interop"));
    cooked_ = new std::vector<Cooked>;
  }
  // Frees the two heap objects. Deleting the fs::path does not touch the directory it names, so
  // the cooked files stay on disk.
  static void TearDownTestSuite() {
    delete cooked_;
    delete dir_;
  }
  // Each test runs in a process of its own, so a model is cooked when a test first asks for it.
  static const Cooked& get(std::string_view name) {
    // A model is stored even when its cook failed, so a second request finds it here and does not
    // cook it again.
    for (const Cooked& c : *cooked_) {
      if (c.name == name) return c;
    }
    cooked_->reserve(std::size(kModels));  // the references handed out stay put
    if (name == "box") {
      cooked_->push_back(cook_file(*dir_, "box", read_file(kSamples / "BoxTextured-glTF-Binary/BoxTextured.glb")));
    } else if (name == "engine") {
      cooked_->push_back(
          cook_file(*dir_, "engine", read_file(kSamples / "2CylinderEngine-glTF-Binary/2CylinderEngine.glb")));
    } else if (name == "skin") {
      HuboSettings s;
      // SkinRotationKeysLieWithinTheReportedError expects a reported error of at most this half
      // degree, so the two values must change together.
      s.rotations = {RotationPrecision::Degrees{0.5}};
      cooked_->push_back(cook_file(*dir_, "skin", copied_sample(*dir_, "simple_skin/simple_skin.gltf"), s));
    } else {
      // Being static, the grid is built once and serves both grid models, which therefore differ
      // in their cook settings and not in their source.
      static const Bytes grid = textured_grid_glb(kGridCells);
      if (name == "grid") {
        cooked_->push_back(cook_file(*dir_, "grid", grid));
      } else {
        // This last branch takes whatever name is left, so the expectation catches a misspelt one
        // that would otherwise be cooked as grid2deg.
        EXPECT_EQ(name, "grid2deg");
        HuboSettings degrees;
        degrees.normals = {NormalPrecision::Degrees{2}};
        cooked_->push_back(cook_file(*dir_, "grid2deg", grid, degrees));
      }
    }
    return cooked_->back();
  }
  // The models of `names`, in that order.
  static std::vector<const Cooked*> models(std::span<const std::string_view> names = kModels) {
    // The pointers stay valid while later names are cooked because get() reserves room for the
    // whole list before its first push.
    std::vector<const Cooked*> out;
    for (std::string_view name : names) out.push_back(&get(name));
    return out;
  }
  // The order matters: the first test reads source_images[0] as the box's. The length matters too,
  // as get() reserves this many slots.
  static constexpr std::string_view kModels[] = {"box", "engine", "skin", "grid", "grid2deg"};
  static fs::path* dir_;
  static std::vector<Cooked>* cooked_;
};
fs::path* CookInterop::dir_ = nullptr;
std::vector<Cooked>* CookInterop::cooked_ = nullptr;

TEST_F(CookInterop, PreviewsValidateAndImportIntoBlenderAsTheReportSays) {
  const auto cooked = models();
  std::vector<fs::path> previews, dumps;
  // The script takes the npm folder off the front before it treats the remaining lines as models,
  // so this line has to come first.
  std::string input = kNpm.string() + "\n";
  for (const Cooked* c : cooked) {
    previews.push_back(c->preview);
    input += c->source.string() + "\t" + (*dir_ / (c->name + ".src.bin")).string() + "\n";
  }
  expect_valid_glb_files(previews, "cook_preview_validate");

  const auto hashes = run_node("cook_source_images", kDumpScript, input);
  ASSERT_TRUE(hashes);
  const auto source_images = split_lines(*hashes);
  // A model without textures still prints a line, "-", so line i belongs to model i. A missing
  // line would shift the later comparisons, hence the fatal check.
  ASSERT_EQ(source_images.size(), cooked.size());
  const auto report = blender_report(*dir_, kBlenderScript, previews);
  ASSERT_TRUE(report);
  for (std::size_t i = 0; i < cooked.size(); ++i) {
    const Cooked& c = *cooked[i];
    const CookReport& r = c.result.report;
    const JsonValue& b = report->at(i);
    // The report counts per mesh while Blender's script gives one total per file, so the meshes
    // are summed before comparing.
    std::uint64_t triangles = 0, drawn = 0;
    for (const auto& m : r.meshes) {
      triangles += m.triangles;
      drawn += m.drawn_vertices;
    }
    // Blender drops triangles that repeat a corner or another triangle's corners.
    auto read = hubo::read_hubo(c.result.hubo);
    ASSERT_TRUE(read);
    std::uint64_t faces = 0;
    // The faces are counted from the indices read back out of the .hubo, which ties Blender's
    // import of the preview to the stored file and not just to the report.
    for (const auto& mesh : read->meshes) faces += blender_faces(hubo::hubo_indices_u32(mesh.indices));
    // The engine is exempt because its reported triangles may include ones that blender_faces
    // leaves out. Its polygon count is still compared with the filtered number below.
    if (c.name != "engine") {
      EXPECT_EQ(faces, triangles) << c.name;
    }
    EXPECT_EQ(*b.get("meshes")->if_number(), static_cast<double>(r.meshes.size())) << c.name;
    EXPECT_EQ(*b.get("polygons")->if_number(), static_cast<double>(faces)) << c.name;
    EXPECT_EQ(*b.get("vertices")->if_number(), static_cast<double>(drawn)) << c.name;
    EXPECT_EQ(*b.get("bones")->if_number(), static_cast<double>(r.bones)) << c.name;
    // Both sides hash the encoded image bytes, sort the digests and join them with commas.
    // Equality therefore means that the images passed through the cook without being encoded
    // again.
    EXPECT_EQ(b.get("images")->if_string()->text, source_images[i]) << c.name;
  }
  EXPECT_EQ(get("skin").result.report.bones, 3u);
  EXPECT_NE(source_images[0], "-");  // the box's texture
}

// Dumps source and preview as world-space vertices and compares them in both directions with the
// error that the cook reported. The reported figure is checked against fixed limits as well, so a
// large but honest error does not pass.
TEST_F(CookInterop, PreviewVerticesLieWithinTheReportedErrorOfTheSource) {
  std::string node_input = kNpm.string() + "\n", pairs;
  // Not the skin: its vertices are in bind space, not world space.
  constexpr std::string_view kWorldSpace[] = {"box", "engine", "grid", "grid2deg"};
  const std::vector<const Cooked*> checked = models(kWorldSpace);
  for (const Cooked* model : checked) {
    const Cooked& c = *model;
    const fs::path s = *dir_ / (c.name + ".s.bin"), p = *dir_ / (c.name + ".p.bin");
    // Node gets two lines per model, one for each dump, while Python gets one line with both
    // dumps. That is why the output is expected to have one line per model.
    node_input += c.source.string() + "\t" + s.string() + "\n" + c.preview.string() + "\t" + p.string() + "\n";
    pairs += s.string() + "\t" + p.string() + "\n";
  }
  // The dumps must exist before the Python script opens them, so a failed run ends the test here.
  ASSERT_TRUE(run_node("cook_dump", kDumpScript, node_input));
  const auto out = run_debian_python("cook_bounds", kBoundsScript, pairs);
  ASSERT_TRUE(out);
  const auto lines = split_lines(*out);
  ASSERT_EQ(lines.size(), checked.size());
  for (std::size_t i = 0; i < checked.size(); ++i) {
    const Cooked& c = *checked[i];
    // The columns are, from 0: farthest preview vertex from the source, farthest source vertex
    // from the preview, UV difference, normal angle in degrees, and the source's largest absolute
    // coordinate.
    const auto f = fields(lines[i]);
    const double error = largest_position_error(c.result.report);
    EXPECT_LE(error, 0.0005) << c.name;
    // The source baked into f32 and the preview narrowed to f32: two roundings at the
    // model's largest coordinate.
    const double slack = 1e-9 + std::stod(f.at(4)) * std::ldexp(1.0, -22);
    // With a largest coordinate of 100 the slack is about 0.000024. This first direction finds
    // preview vertices that moved away from the source; the next finds source vertices that have
    // no preview vertex close by.
    EXPECT_LE(std::stod(f.at(0)), error + slack) << c.name << ": " << lines[i];
    EXPECT_LE(std::stod(f.at(1)), error + slack) << c.name << ": " << lines[i];
    // The UV limits are in texels of the grid fixture's 1024-pixel texture, so these checks apply
    // to the two grid models.
    if (c.name.starts_with("grid")) {
      const MeshCookStats& m = c.result.report.meshes.at(0);
      ASSERT_TRUE(m.uv_error);
      EXPECT_TRUE(m.texture_size_known);
      EXPECT_EQ(m.texture_size, 1024u);
      EXPECT_LE(*m.uv_error, 0.125);
      // Multiplying by 1024 turns a UV difference into texels: the limit of 0.125 texel is about
      // 0.000122 in UV units. The extra 1e-4 texel leaves room for rounding.
      EXPECT_LE(std::stod(f.at(2)) * 1024, 0.125 + 1e-4) << lines[i];
    }
    if (c.name == "grid2deg") {
      EXPECT_EQ(c.result.report.meshes.at(0).normal_mode, 1);
      // The angle is taken against the normal of the nearest source vertex and may reach the 2
      // degrees requested in get(), plus a small rounding allowance.
      EXPECT_LE(std::stod(f.at(3)), 2.0 + 1e-4) << lines[i];
    }
  }
}

// Compares the size in the cook's report with what the gzip program makes of the same .hubo file
// at its highest level.
TEST_F(CookInterop, GzippedSizeIsWithinOnePercentOfGzip) {
  for (const Cooked* model : models()) {
    const Cooked& c = *model;
    const fs::path out = *dir_ / (c.name + ".gzsize");
    // The -n option keeps a name and timestamp out of the gzip header, so the count depends on the
    // content alone. wc reads from the pipe and so prints a number without a file name.
    ASSERT_EQ(run("gzip -9 -n < '" + c.hubo.string() + "' | wc -c > '" + out.string() + "'"), 0);
    const auto text = read_file(out);
    // std::stod skips leading blanks and stops at the newline, so the output of wc needs no
    // trimming.
    const double gzip = std::stod(std::string(text.begin(), text.end()));
    // The tolerance works both ways: against 200,000 bytes from gzip, the report may be up to
    // 2,000 bytes above or below.
    EXPECT_NEAR(static_cast<double>(c.result.report.gzipped_size), gzip, gzip * 0.01) << c.name;
  }
}

// Per rotation channel in file order: the sampler's output values, tab-separated.
constexpr std::string_view kRotationsScript = R"(
import { createRequire } from 'module';
import fs from 'fs';
const [npm, file] = fs.readFileSync(process.argv[2], 'utf8').split('\n');
const require = createRequire(npm + '/');
const { NodeIO, Logger } = require('@gltf-transform/core');
const io = new NodeIO().setLogger(new Logger(Logger.Verbosity.SILENT));
const doc = await io.read(file);
for (const anim of doc.getRoot().listAnimations()) {
  for (const ch of anim.listChannels()) {
    if (ch.getTargetPath() === 'rotation') console.log(Array.from(ch.getSampler().getOutput().getArray()).join('\t'));
  }
}
)";

// Pairs the rotation tracks of the source with those of the .hubo by their order and measures the
// angle between matching keys.
TEST_F(CookInterop, SkinRotationKeysLieWithinTheReportedError) {
  const Cooked& c = get("skin");
  const auto out = run_node("cook_rotations", kRotationsScript, kNpm.string() + "\n" + c.source.string() + "\n");
  ASSERT_TRUE(out);
  const auto lines = split_lines(*out);
  auto read = hubo::read_hubo(c.result.hubo);
  ASSERT_TRUE(read);
  ASSERT_EQ(read->clips.size(), 1u);
  ASSERT_EQ(c.result.report.clips.size(), 1u);
  const double reported = c.result.report.clips[0].rotation_error;
  EXPECT_LE(reported, 0.5);
  std::vector<const ferrowind::TideChannel*> rotations;
  for (const auto& ch : read->clips[0].channels) {
    if (ch.kind == ferrowind::ChannelKind::Rotation) rotations.push_back(&ch);
  }
  // Equal counts are needed before lines[t] and rotations[t] can be paired. Tracks are matched by
  // position alone, so both sides have to keep the source's channel order.
  ASSERT_EQ(rotations.size(), lines.size());
  ASSERT_FALSE(lines.empty());
  double largest = 0;
  for (std::size_t t = 0; t < lines.size(); ++t) {
    const auto values = fields(lines[t]);
    // A rotation is a quaternion of four numbers, so key q occupies values 4q to 4q + 3; key 2
    // starts at value 8.
    ASSERT_EQ(values.size() % 4, 0u);
    const auto& keys = rotations[t]->keys;
    ASSERT_FALSE(keys.empty());
    for (std::size_t q = 0; q * 4 < values.size(); ++q) {
      // A stored track may have fewer keys than the source, and its last key then stands for the
      // rest. With five source keys and one stored key, the five are compared with key 0.
      const auto& got = std::get<ferrowind::Numbers>(keys[std::min(q, keys.size() - 1)].value);
      // Dividing the dot product by the root of both squared lengths normalises the two
      // quaternions, so neither has to be of exact unit length.
      double dot = 0, la = 0, lb = 0;
      for (int k = 0; k < 4; ++k) {
        const double a = std::stod(values[q * 4 + k]), b = got[k];
        dot += a * b;
        la += a * a;
        lb += b * b;
      }
      // A quaternion and its negative are the same rotation, hence the absolute value. The cap at
      // 1 keeps rounding from pushing acos out of its domain and giving NaN. A normalised dot of
      // 0.99999 gives 2 × 0.004472 radians, about 0.51 degrees, which is just over the half-degree
      // setting.
      const double angle = 2 * std::acos(std::min(std::abs(dot) / std::sqrt(la * lb), 1.0)) * 57.29577951308232;
      EXPECT_LE(angle, reported + 1e-4) << "track " << t << " key " << q;
      largest = std::max(largest, angle);
    }
  }
  EXPECT_GT(largest, 0.0);  // the keys were quantised, and measured
}

}  // namespace
}  // namespace vantolin::core
