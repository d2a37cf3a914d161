// Draco-compressed GLB files written through the real codec, against independent readers:
// the Khronos glTF validator, glTF-Transform with draco3dgltf (triangle corners within the
// quantisation bound), and Debian's draco_decoder on each Draco buffer view cut out as a
// .drc file; and Draco files made by glTF-Transform read back through the codec.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <vector>

#include "foundation/tests/node_tool.h"
#include "vantolin-codecs/draco.h"
#include "vantolin-codecs/tests/codec_fixtures.h"
#include "vantolin-codecs/tests/draco_fixtures.h"
#include "vantolin-core/model/gltf/draco/compress.h"
#include "vantolin-core/model/gltf/document/document_helpers.h"
#include "vantolin-core/model/gltf/document/glb.h"
#include "vantolin-core/model/gltf/read/read.h"
#include "vantolin-core/model/gltf/scene/scene_data.h"
#include "vantolin-core/tests/gltf_fixture.h"
#include "vantolin-core/tests/gltf_samples.h"

namespace vantolin::codecs {
namespace {

using namespace testing;
using core::testing::split_lines;

using core::testing::kNpm;
using core::testing::kSamples;
// All the tests share this one codec. Two hand its encoder to compress_with_draco, the third hands
// its decoder to load_gltf.
const DracoBridgeCodec kCodec;

// Each script that starts with this expects an input file whose first line is the npm directory.
// lines.shift() takes that line off, so `lines` then holds only model paths. The added '/' makes
// createRequire treat the path as a directory and look packages up from there.
constexpr std::string_view kPreamble = R"(
import { createRequire } from 'module';
import fs from 'fs';
const lines = fs.readFileSync(process.argv[2], 'utf8').split('\n').filter(Boolean);
const require = createRequire(lines.shift() + '/');
const { NodeIO, Logger } = require('@gltf-transform/core');
const { ALL_EXTENSIONS } = require('@gltf-transform/extensions');
const draco3d = require('draco3dgltf');
const io = new NodeIO().setLogger(new Logger(Logger.Verbosity.SILENT)).registerExtensions(ALL_EXTENSIONS)
  .registerDependencies({'draco3d.decoder': await draco3d.createDecoderModule(),
                         'draco3d.encoder': await draco3d.createEncoderModule()});
)";

// Input: one file a line. Per primitive "m<TAB>p<TAB>positions<TAB>indices", as glTF-Transform
// decodes them; "END" after each file.
const std::string kDecodeScript = std::string(kPreamble) + R"(
const text = (a) => Array.from(a, String).join(' ');
for (const file of lines) {
  const doc = await io.read(file);
  doc.getRoot().listMeshes().forEach((mesh, m) => mesh.listPrimitives().forEach((prim, p) => {
    const indices = prim.getIndices();
    console.log([m, p, text(prim.getAttribute('POSITION').getArray()), indices ? text(indices.getArray()) : ''].join('\t'));
  }));
  console.log('END');
}
)";

// Input: one file a line; prints its error count and error codes.
constexpr std::string_view kValidateScript = R"(
import { createRequire } from 'module';
import fs from 'fs';
const lines = fs.readFileSync(process.argv[2], 'utf8').split('\n').filter(Boolean);
const validator = createRequire(lines.shift() + '/')('gltf-validator');
for (const file of lines) {
  const r = await validator.validateBytes(new Uint8Array(fs.readFileSync(file)), { maxIssues: 0 });
  const errors = [...new Set(r.issues.messages.filter(m => m.severity === 0).map(m => m.code))].sort().join(',');
  console.log(r.issues.numErrors + '\t' + errors);
}
)";

// strtod skips leading blanks and leaves `end` at `p` when it converts nothing, which ends the
// loop. "0 1 2" gives {0, 1, 2} and an empty field gives an empty vector. Text that is not a
// number ends the list without an error.
std::vector<double> numbers(const std::string& text) {
  std::vector<double> out;
  const char* p = text.c_str();
  char* end = nullptr;
  for (double v = std::strtod(p, &end); end != p; v = std::strtod(p, &end)) {
    out.push_back(v);
    p = end;
  }
  return out;
}

// The triangles of every primitive by (mesh, primitive): positions and corner indices.
struct PrimitiveFaces {
  // Flat x, y, z triples: point v starts at element 3 * v.
  std::vector<double> positions;
  // Three per triangle, counting points and not elements of `positions`.
  std::vector<std::uint32_t> indices;
};
using ModelFaces = std::map<std::pair<std::uint64_t, std::uint64_t>, PrimitiveFaces>;

// The keys are the same mesh and primitive numbers that the decode script prints, so faces from
// either source can be compared place by place.
ModelFaces model_faces(const core::GltfDocument& document) {
  ModelFaces out;
  for (std::uint64_t m = 0; m < core::mesh_count(document.root); ++m) {
    const auto primitives = core::mesh_primitives(document.root, m);
    for (std::uint64_t p = 0; p < primitives.size(); ++p) {
      const auto position = core::primitive_attribute_index(*primitives[p], "POSITION");
      auto triangles = core::primitive_triangle_list(document, *primitives[p]);
      // A primitive without POSITION or without a triangle list gets no entry. If only one of two
      // compared models skips it, the size check in expect_same_faces fails.
      if (!position || !triangles) continue;
      out[{m, p}] = {core::read_accessor_f64(document.accessors.at(*position)), std::move(*triangles)};
    }
  }
  return out;
}

// Half a grid step of 14 bits over the primitive's largest extent, with room for float rounding.
double position_bound(const std::vector<double>& positions) {
  double extent = 0;
  for (int axis = 0; axis < 3; ++axis) {
    // The start values lie outside any real coordinate. With no positions, high - low is negative,
    // the max with 0 keeps the extent at 0, and the bound comes out as 0.
    double low = 1e300, high = -1e300;
    for (std::size_t i = axis; i < positions.size(); i += 3)
      low = std::min(low, positions[i]), high = std::max(high, positions[i]);
    extent = std::max(extent, high - low);
  }
  // 14 bits give 16384 grid values and so 16383 steps. An extent of 2 gives 2 / 16383 * 0.5, about
  // 0.000061, plus 0.000002 for rounding: about 0.000063. The largest extent of the three axes
  // sets one bound for all of them.
  return extent / 16383 * 0.5 + extent * 1e-6;
}

// The order of the arguments matters: `got` is the quantised side, and `want` supplies the exact
// positions from which the bound is taken. face_mismatch lets near-degenerate faces be missing
// from `got` only.
void expect_same_faces(const ModelFaces& got, const ModelFaces& want, const std::string& what) {
  // Equal sizes, together with finding each wanted key below, mean that neither side has an extra
  // primitive. A failed ASSERT leaves only this helper; the calling test carries on.
  ASSERT_EQ(got.size(), want.size()) << what;
  for (const auto& [place, faces] : want) {
    const auto found = got.find(place);
    ASSERT_NE(found, got.end()) << what << " mesh " << place.first << " primitive " << place.second;
    // face_mismatch returns an empty string on a match, so comparing with "" puts its explanation
    // into the failure message.
    EXPECT_EQ(face_mismatch(found->second.positions, found->second.indices, faces.positions, faces.indices,
                            position_bound(faces.positions)),
              "")
        << what << " mesh " << place.first << " primitive " << place.second;
  }
}

// make_accessor is given doubles whatever the component type; widening a float to double loses
// nothing.
core::Accessor f32_accessor(core::ElementType type, const std::vector<float>& values) {
  return core::testing::make_accessor(type, core::ComponentType::F32, widen(values));
}

// A grid: accessors POSITION 0, NORMAL 1, TEXCOORD_0 2 and indices 3, under the given meshes.
core::GltfDocument grid_document(const GridMesh& grid, const std::string& meshes, bool sparse_uv) {
  // These are stored as U16 below, so vertex numbers must stay under 65536. The grid of 20 used
  // here has 21 * 21 = 441 vertices.
  std::vector<double> indices(grid.indices.begin(), grid.indices.end());
  core::GltfDocument document = core::testing::document_of(
      R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],"nodes":[{"mesh":0}],
          "materials":[{"name":"a"},{"name":"b"}],"meshes":)" +
          meshes + "}",
      {f32_accessor(core::ElementType::Vec3, grid.positions), f32_accessor(core::ElementType::Vec3, grid.normals),
       f32_accessor(core::ElementType::Vec2, grid.uvs),
       core::testing::make_accessor(core::ElementType::Scalar, core::ComponentType::U16, indices)});
  // Only the sparse mark on TEXCOORD_0 changes; its values stay those of the plain grid.
  document.accessors[2].sparse = sparse_uv;
  return document;
}

// The document stays uncompressed, as the reference for the decoded triangles; the name only
// labels failures.
struct Fixture {
  std::string name;
  core::GltfDocument document;
};

// The order of this list counts: the test pairs output files, validator reports and decoded models
// with it by position.
std::vector<Fixture> fixtures(const fs::path& dir) {
  std::vector<Fixture> out;
  // A sample that does not load records a failure and is left out, so the caller must check the
  // size of the list before relying on it.
  auto load = [&](const std::string& name, const fs::path& file) {
    auto document = core::load_gltf(read_file(file));
    EXPECT_TRUE(document.ok()) << file << ": " << (document ? "" : document.error());
    if (document) out.push_back({name, std::move(*document)});
  };
  load("box", kSamples / "BoxTextured-glTF-Binary/BoxTextured.glb");
  load("engine", kSamples / "2CylinderEngine-glTF-Binary/2CylinderEngine.glb");
  load("skin", kSamples / "simple_skin/simple_skin.gltf");
  // `load` passes on the bytes of a single file, with no folder in which to find side files. The
  // copy job therefore has to write this .gltf sample as one .glb before it is loaded.
  const fs::path morph_glb = dir / "morph.glb";
  const auto made = core::testing::peer_make(
      "draco_interop_morph",
      {{"copy", (kSamples / "glTF-Sample-Models/AnimatedMorphCube-glTF/AnimatedMorphCube.gltf").string(),
        morph_glb.string()}});
  EXPECT_EQ(made.size(), 1u);
  load("morph", morph_glb);
  const GridMesh grid = grid_mesh(20);
  // Both primitives use the same attributes and indices and differ only in material, so each must
  // still carry its own extension entry and decode to the full grid.
  out.push_back(
      {"two primitives of one key",
       grid_document(
           grid,
           R"([{"primitives":[{"attributes":{"POSITION":0,"NORMAL":1,"TEXCOORD_0":2},"indices":3,"material":0},
                                                  {"attributes":{"POSITION":0,"NORMAL":1,"TEXCOORD_0":2},"indices":3,"material":1}]}])",
           false)});
  out.push_back(
      {"sparse TEXCOORD_0",
       grid_document(grid, R"([{"primitives":[{"attributes":{"POSITION":0,"NORMAL":1,"TEXCOORD_0":2},"indices":3}]}])",
                     true)});
  return out;
}

// The face count draco_decoder writes in the PLY header of a .drc file.
std::optional<std::size_t> decoder_faces(const fs::path& drc) {
  const fs::path ply = drc.string() + ".ply";
  if (run("draco_decoder -i '" + drc.string() + "' -o '" + ply.string() + "' >/dev/null") != 0) return std::nullopt;
  const Bytes bytes = read_file(ply);
  // A PLY header is text at the start of the file, so 400 bytes are searched and not the whole
  // mesh; the min covers shorter files.
  const std::string head(bytes.begin(),
                         bytes.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(bytes.size(), 400)));
  const std::size_t at = head.find("element face ");
  if (at == std::string::npos) return std::nullopt;
  // 13 is the length of "element face ". stoul stops at the first character that is not a digit,
  // so "element face 12" followed by a line break gives 12.
  return std::stoul(head.substr(at + 13));
}

TEST(DracoCompressInterop, OutputsValidateAndDecodeToTheInputsTriangles) {
  ASSERT_TRUE(fs::exists(kSamples)) << "assimp-testmodels is missing (scripts/install-deps.sh installs it)";
  ASSERT_TRUE(fs::exists(kNpm / "gltf-validator")) << "gltf-validator comes with scripts/install-deps.sh";
  ASSERT_TRUE(fs::exists(kNpm / "draco3dgltf")) << "draco3dgltf comes with scripts/install-deps.sh";
  ASSERT_TRUE(core::testing::have_tool("draco_decoder")) << "scripts/install-deps.sh installs Debian's draco";
  const fs::path dir = scratch_dir("draco-compress-interop");
  const std::vector<Fixture> models = fixtures(dir);
  // Stops the test if a sample failed to load, before models are matched by position.
  ASSERT_EQ(models.size(), 6u);

  // Both node scripts read this same text: the npm directory first, then one output path per model
  // in the order of `models`.
  std::string files = kNpm.string() + "\n";
  std::vector<fs::path> outputs;
  for (const Fixture& model : models) {
    auto compressed = core::compress_with_draco(model.document, kCodec.encoder(), core::DracoEncodeOptions{});
    ASSERT_TRUE(compressed.ok()) << model.name << ": " << compressed.error();
    // The message is built only when the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(compressed->notes.empty()) << model.name << ": " << compressed->notes.front();
    // The number is taken before the push, so the first model is out-0.glb. The .drc names below
    // use the size after the push, so that model's views start with view-1.
    outputs.push_back(dir / ("out-" + std::to_string(outputs.size()) + ".glb"));
    write_file(outputs.back(), compressed->bytes);
    files += outputs.back().string() + "\n";

    // Every primitive is compressed: each Draco view, cut out, holds its triangles.
    auto chunks = core::read_glb_container(compressed->bytes);
    ASSERT_TRUE(chunks.ok());
    auto root = core::parse_gltf_json(chunks->json);
    ASSERT_TRUE(root.ok());
    const core::JsonArray& views = *root->get("bufferViews")->if_array();
    const core::JsonArray& accessors = *root->get("accessors")->if_array();
    std::size_t compressed_primitives = 0;
    for (std::uint64_t m = 0; m < core::mesh_count(*root); ++m) {
      for (const core::JsonObject* primitive : core::mesh_primitives(*root, m)) {
        // Null when the primitive has no extensions at all or has others but not Draco; both fail
        // the next check.
        const core::JsonValue* draco =
            primitive->get("extensions") ? primitive->get("extensions")->get("KHR_draco_mesh_compression") : nullptr;
        ASSERT_NE(draco, nullptr) << model.name << " mesh " << m;
        ++compressed_primitives;
        const core::JsonValue& view = views.at(static_cast<std::size_t>(*draco->get("bufferView")->if_number()));
        const auto offset = static_cast<std::size_t>(*view.get("byteOffset")->if_number());
        const auto length = static_cast<std::size_t>(*view.get("byteLength")->if_number());
        // The offset tells apart the views of one model, and the leading number tells apart the
        // models.
        const fs::path drc = dir / ("view-" + std::to_string(outputs.size()) + "-" + std::to_string(offset) + ".drc");
        write_file(drc, Bytes(chunks->bin->begin() + static_cast<std::ptrdiff_t>(offset),
                              chunks->bin->begin() + static_cast<std::ptrdiff_t>(offset + length)));
        const auto indices = static_cast<std::size_t>(*primitive->get("indices")->if_number());
        // The index accessor still states the number of corners although its data is in the Draco
        // view: a count of 36 means 12 faces.
        const std::size_t faces = static_cast<std::size_t>(*accessors.at(indices).get("count")->if_number()) / 3;
        EXPECT_EQ(decoder_faces(drc), faces) << model.name << " mesh " << m;
      }
    }
    // Without this, a file with no meshes would pass the loop above unchecked.
    EXPECT_GT(compressed_primitives, 0u) << model.name;
  }

  const auto validated = core::testing::run_script("node", ".mjs", "draco_interop_validate", kValidateScript, files);
  ASSERT_TRUE(validated);
  const auto reports = split_lines(*validated);
  // Must hold before reports[i] is read: one line per file, in input order.
  ASSERT_EQ(reports.size(), models.size());
  // The first field is the error count. Warnings are not part of it.
  for (std::size_t i = 0; i < models.size(); ++i)
    EXPECT_EQ(core::testing::fields(reports[i]).at(0), "0") << models[i].name << ": " << reports[i];

  const auto decoded = core::testing::run_script("node", ".mjs", "draco_interop_decode", kDecodeScript, files);
  ASSERT_TRUE(decoded);
  std::size_t model = 0;
  ModelFaces faces;
  for (const std::string& line : split_lines(*decoded)) {
    // END closes one file, so the primitives gathered so far belong to models[model].
    if (line == "END") {
      ASSERT_LT(model, models.size());
      expect_same_faces(faces, model_faces(models[model].document), models[model].name);
      // Mesh and primitive numbers start again at 0 in the next file, so entries left here would
      // mix with its own.
      faces.clear();
      ++model;
      continue;
    }
    const auto f = core::testing::fields(line);
    ASSERT_EQ(f.size(), 4u) << line.substr(0, 80);
    std::vector<std::uint32_t> indices;
    // A double holds every 32-bit index exactly, so going through numbers() changes none.
    for (double v : numbers(f[3])) indices.push_back(static_cast<std::uint32_t>(v));
    faces[{std::stoul(f[0]), std::stoul(f[1])}] = {numbers(f[2]), std::move(indices)};
  }
  // Catches output that stops early, which would leave the last models uncompared.
  EXPECT_EQ(model, models.size());
}

// Draco's sequential method writes a primitive of 4 points and 1 face that its own decoder
// refuses: the primitive stays plain with one note, the file lists no Draco, and the input
// is untouched.
TEST(DracoCompressInterop, AnUndecodableEncodingLeavesThePrimitivePlain) {
  // The index list {0, 1, 2} uses three of these points; the fourth, at (5, 5, 5), belongs to no
  // triangle.
  const std::vector<float> four = {0, 0, 0, 1, 0, 0, 0, 1, 0, 5, 5, 5};
  core::GltfDocument document = core::testing::document_of(
      R"({"asset":{"version":"2.0"},"meshes":[{"primitives":[{"attributes":{"POSITION":0},"indices":1,"targets":[{"POSITION":2}]}]}]})",
      {f32_accessor(core::ElementType::Vec3, four),
       core::testing::make_accessor(core::ElementType::Scalar, core::ComponentType::U16, {0, 1, 2}),
       f32_accessor(core::ElementType::Vec3, std::vector<float>(12, 0.25f))});
  // Has to be cloned before compression, as the checks below compare the document with it to show
  // that nothing was written into the input.
  const core::GltfDocument before = document.clone();
  auto compressed = core::compress_with_draco(document, kCodec.encoder(), core::DracoEncodeOptions{});
  ASSERT_TRUE(compressed.ok()) << compressed.error();
  ASSERT_EQ(compressed->notes.size(), 1u);
  const std::string& note = compressed->notes[0];
  // rfind with position 0 can match only at the start, so this tests a prefix. Together with the
  // next check it leaves the decoder's own reason in the middle free.
  EXPECT_EQ(note.rfind("[KHR_draco_mesh_compression]: Draco: the encoded primitive does not decode: ", 0), 0u) << note;
  EXPECT_TRUE(note.ends_with(" Skipping primitive compression.")) << note;
  EXPECT_EQ(core::testing::json_text(document.root), core::testing::json_text(before.root));
  ASSERT_EQ(document.accessors.size(), before.accessors.size());
  for (std::size_t i = 0; i < document.accessors.size(); ++i)
    EXPECT_EQ(document.accessors[i].data, before.accessors[i].data);

  auto back = core::load_gltf(compressed->bytes);
  ASSERT_TRUE(back.ok()) << "a plain file needs no decoder: " << back.error();
  EXPECT_TRUE(core::json_string_array(back->root, "extensionsUsed").empty());
  // Compared in exact order, with no face matching, since a primitive that was not encoded keeps
  // its indices as they were. at() throws if the primitive is gone.
  EXPECT_EQ(model_faces(*back).at({0, 0}).indices, (std::vector<std::uint32_t>{0, 1, 2}));
}

// Files that glTF-Transform compressed with draco3d open through the codec with the plain
// samples' triangles.
TEST(DracoCompressInterop, GltfTransformDracoFilesOpenThroughTheCodec) {
  ASSERT_TRUE(fs::exists(kSamples)) << "assimp-testmodels is missing (scripts/install-deps.sh installs it)";
  const fs::path dir = scratch_dir("draco-read-interop");
  const std::vector<std::pair<std::string, fs::path>> samples = {
      {"box", kSamples / "BoxTextured-glTF-Binary/BoxTextured.glb"},
      {"engine", kSamples / "2CylinderEngine-glTF-Binary/2CylinderEngine.glb"},
      {"skin", kSamples / "simple_skin/simple_skin.gltf"}};
  std::vector<std::array<std::string, 3>> jobs;
  // Each job is an action, an input path and an output path; the loop below finds the output again
  // by the sample's name.
  for (const auto& [name, file] : samples) jobs.push_back({"draco", file.string(), (dir / (name + ".glb")).string()});
  ASSERT_EQ(core::testing::peer_make("draco_interop_make", jobs).size(), samples.size());
  for (const auto& [name, file] : samples) {
    const Bytes compressed = read_file(dir / (name + ".glb"));
    // Shows that the file really holds Draco data. If it opened without a decoder, the comparison
    // below would say nothing about the codec.
    ASSERT_FALSE(core::load_gltf(compressed).ok()) << name << " should need the decoder";
    auto document = core::load_gltf(compressed, &kCodec.decoder());
    ASSERT_TRUE(document.ok()) << name << ": " << document.error();
    auto plain = core::load_gltf(read_file(file));
    ASSERT_TRUE(plain.ok());
    // glTF-Transform's default is 14 bits for positions too.
    expect_same_faces(model_faces(*document), model_faces(*plain), name);
  }
}

}  // namespace
}  // namespace vantolin::codecs
