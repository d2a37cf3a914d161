// Welding and simplification against independent tools: glTF-Transform's weld of unwelded
// copies, gltfpack's simplifier on the million-triangle grid, the Khronos validator and
// Blender's importer, on the samples and the grid.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "foundation/tests/node_tool.h"
#include "vantolin-core/model/gltf/document/document_helpers.h"
#include "vantolin-core/model/gltf/document/index_value.h"
#include "vantolin-core/model/gltf/read/read.h"
#include "vantolin-core/model/gltf/mesh/simplify.h"
#include "vantolin-core/model/gltf/mesh/weld.h"
#include "vantolin-core/model/gltf/write/write.h"
#include "vantolin-core/common/json/json_reader.h"
#include "vantolin-core/tests/gltf_fixture.h"
#include "vantolin-core/tests/gltf_samples.h"
#include "vantolin-core/tests/grid_glb.h"
#include "vantolin-core/tests/interop_tools.h"

namespace vantolin::core {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::run;
using testing::split_lines;

using testing::kNpm;
using testing::kSamples;

using testing::kErrorsScript;
using testing::kPolygonsScript;

// A missing tool is recorded as a failure but doesn't stop the test: the path is still returned,
// and the command built from it then fails in run_ok as well.
fs::path tool(const char* name) {
  const fs::path path = kNpm / ".bin" / name;
  EXPECT_TRUE(fs::exists(path)) << name << " comes with scripts/install-deps.sh";
  return path;
}

// The tool's output is thrown away, so a failure shows only the command to rerun by hand.
// ASSERT_EQ returns from this helper alone; the calling test carries on and next trips over the
// output file it expected.
void run_ok(const std::string& command) { ASSERT_EQ(run(command + " >/dev/null 2>&1"), 0) << command; }

// Single quotes make the shell take spaces and other special characters in a path literally.
std::string quoted(const fs::path& p) { return "'" + p.string() + "'"; }

// A parse failure is reported here and the caller gets a default-constructed document, so no
// failed result is dereferenced and the test runs on to its own checks.
GltfDocument load(const fs::path& file) {
  auto document = load_gltf(read_file(file));
  EXPECT_TRUE(document.ok()) << file << ": " << (document ? "" : document.error());
  return document ? std::move(*document) : GltfDocument{};
}

// When writing fails, the assertion returns before anything reaches the disk, so the error text
// appears here ahead of any complaint from a tool about the file.
void save(const GltfDocument& document, const fs::path& file) {
  auto glb = write_glb(document);
  ASSERT_TRUE(glb.ok()) << glb.error();
  testing::write_file(file, *glb);
}

// The POSITION element count of every primitive, in order.
std::vector<std::uint64_t> vertex_counts(const GltfDocument& document) {
  std::vector<std::uint64_t> out;
  for (std::uint64_t m = 0; m < mesh_count(document.root); ++m) {
    for (const JsonObject* p : mesh_primitives(document.root, m)) {
      auto position = primitive_attribute_index(*p, "POSITION");
      // A primitive without POSITION still adds an entry, 0, so that entry i stands for the same
      // primitive in two lists being compared.
      out.push_back(position ? document.accessors.at(*position).element_count() : 0);
    }
  }
  return out;
}

// The script reads the npm folder from the first line and one model path from each further line.
// If it can't run, the result is an empty list and the callers' loops compare nothing, so the
// expectation on the report is what makes the test fail.
std::vector<std::string> validator_errors(const std::vector<fs::path>& files) {
  std::string input = kNpm.string() + "\n";
  for (const fs::path& f : files) input += f.string() + "\n";
  auto report = testing::run_script("node", ".mjs", "mesh_passes_validate", kErrorsScript, input);
  EXPECT_TRUE(report);
  return report ? split_lines(*report) : std::vector<std::string>{};
}

// Returns one polygon count per file, in the order the files are given. The script gets the report
// path as its first argument and the models after it, and the counts come back through that JSON
// report because Blender's own output is discarded.
std::vector<double> blender_polygons(const std::vector<fs::path>& files, const std::string& name) {
  const fs::path dir = testing::scratch_dir(name);
  const fs::path script = dir / "polygons.py", report = dir / "polygons.json";
  testing::write_text(script, std::string(kPolygonsScript));
  std::string args;
  for (const fs::path& f : files) args += " " + quoted(f);
  // Without --python-exit-code, Blender exits with 0 even when the script raises an exception.
  // --factory-startup keeps the user's settings out of the result, and the bare -- ends Blender's
  // own options, leaving the rest to the script.
  EXPECT_EQ(run("blender -b --factory-startup --python-exit-code 3 --python " + quoted(script) + " -- " +
                quoted(report) + args + " >/dev/null 2>&1"),
            0)
      << "Blender comes with scripts/install-deps.sh";
  const auto bytes = read_file(report);
  auto parsed = parse_json(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  std::vector<double> out;
  // A report that isn't a JSON array leaves the list empty, and the size check below reports it.
  if (parsed && parsed->value.if_array()) {
    for (const JsonValue& v : *parsed->value.if_array()) out.push_back(*v.if_number());
  }
  // This check doesn't stop the test, so callers test the size again before they index the list.
  EXPECT_EQ(out.size(), files.size());
  return out;
}

// One model a case: the box, the engine and the grid, each unwelded, welded by both and
// imported into Blender.
class WeldInterop : public ::testing::TestWithParam<const char*> {};

TEST_P(WeldInterop, WeldingUnweldedCopiesGivesGltfTransformsVertexCounts) {
  ASSERT_TRUE(fs::exists(kSamples)) << "assimp-testmodels is missing (scripts/install-deps.sh installs it)";
  const fs::path gltf_transform = tool("gltf-transform");
  const std::string name = GetParam();
  const fs::path dir = testing::scratch_dir("mesh-passes-weld-" + name);
  // Past 65,536 vertices, so the welded indices need 32 bits, at an eighth of the full grid.
  constexpr std::uint32_t kCells = 256;
  // The grid's path is the default: the two samples replace it with a file already on disk, and
  // only the grid has to be written first.
  fs::path input = dir / "grid.glb";
  if (name == "box") {
    input = kSamples / "BoxTextured-glTF-Binary" / "BoxTextured.glb";
  } else if (name == "engine") {
    input = kSamples / "2CylinderEngine-glTF-Binary" / "2CylinderEngine.glb";
  } else {
    testing::write_file(input, testing::grid_glb_of(kCells, false));
  }
  const fs::path u = dir / "unwelded.glb", peer = dir / "peer.glb", ours = dir / "ours.glb";
  // Both welders start from this same unwelded copy, so any sharing already present in the input
  // can't favour one of them.
  run_ok(quoted(gltf_transform) + " unweld " + quoted(input) + " " + quoted(u));
  run_ok(quoted(gltf_transform) + " weld " + quoted(u) + " " + quoted(peer));
  GltfDocument document = load(u);
  ASSERT_TRUE(weld_vertices(document).ok());
  const auto counts = vertex_counts(document);
  // The comparison goes primitive by primitive, so a surplus in one primitive can't hide a
  // shortage in another.
  EXPECT_EQ(counts, vertex_counts(load(peer)));
  // The unwelded copy stores three vertices per triangle; welding must have merged some.
  const auto unwelded = vertex_counts(load(u));
  // For the grid, 2 * 256 * 256 = 131072 triangles have 393216 corners before welding.
  EXPECT_LT(std::accumulate(counts.begin(), counts.end(), std::uint64_t{0}),
            std::accumulate(unwelded.begin(), unwelded.end(), std::uint64_t{0}));
  save(document, ours);
  if (name == "grid") {
    // 256 cells a side have 257 points a side, so 257 * 257 = 66049 vertices must remain. The
    // count is taken from the saved file read back, which takes in the writer and the reader too.
    EXPECT_EQ(vertex_counts(load(ours)), (std::vector<std::uint64_t>{(kCells + 1) * (kCells + 1)}));
  }

  for (const std::string& line : validator_errors({ours})) EXPECT_EQ(line, "0");
  // Against the original: Blender keeps the degenerate triangles of an unwelded file, whose
  // corners are distinct vertices, and drops them once the corners are one vertex.
  const auto polygons = blender_polygons({input, ours}, "mesh-passes-weld-blender-" + name);
  // Stops here if Blender gave no usable report, since the next lines index both entries.
  ASSERT_EQ(polygons.size(), 2u);
  // Without this, two imports that both came out empty would pass the equality below.
  EXPECT_GT(polygons[0], 0);
  EXPECT_EQ(polygons[1], polygons[0]);
}

// The value picks the input as well as naming the case. Any name other than box or engine gets the
// grid as input, while the exact vertex count is checked only under the name grid.
INSTANTIATE_TEST_SUITE_P(Models, WeldInterop, ::testing::Values("box", "engine", "grid"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

TEST(GltfMeshPassesInterop, PrimitiveModeSamplesBecomeListsAtRatioOne) {
  const fs::path folder = kSamples / "glTF-Asset-Generator" / "Mesh_PrimitiveMode";
  ASSERT_TRUE(fs::exists(folder)) << "assimp-testmodels is missing (scripts/install-deps.sh installs it)";
  const fs::path gltf_transform = tool("gltf-transform");
  const fs::path dir = testing::scratch_dir("mesh-passes-modes");
  std::vector<fs::path> samples;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().extension() == ".gltf") samples.push_back(entry.path());
  }
  // Directory order is unspecified; sorting makes the runs and their messages repeatable.
  std::sort(samples.begin(), samples.end());
  // The count of triangle samples further down holds for exactly this set of 16, so a changed
  // folder is caught here first.
  ASSERT_EQ(samples.size(), 16u);
  std::vector<fs::path> copies, outputs;
  std::size_t triangle_samples = 0;
  for (const fs::path& sample : samples) {
    const fs::path copy = dir / (sample.stem().string() + ".glb");
    const fs::path out = dir / ("simplified-" + sample.stem().string() + ".glb");
    // load hands the parser the bytes of one file and no folder, so the copy packs the sample and
    // its buffers into a single .glb.
    run_ok(quoted(gltf_transform) + " copy " + quoted(sample) + " " + quoted(copy));
    const GltfDocument before = load(copy);
    // The pass changes the document in place; the clone leaves the original primitive to compare
    // against.
    GltfDocument document = before.clone();
    // Ratio 1 asks for no reduction, which leaves the conversion of strips and fans to lists as
    // the thing under test.
    ASSERT_TRUE(simplify_primitives(document, {.ratio = 1}).ok()) << sample;
    const JsonObject& was = *primitive_object(before.root, 0, 0);
    const JsonObject& now = *primitive_object(document.root, 0, 0);
    // glTF takes an absent mode as 4, a triangle list. 0 is points, 1 to 3 are the line modes, 5
    // is a triangle strip and 6 a fan.
    const auto mode = json_index_value(was.get("mode")).value_or(4);
    // Points must come through with their JSON text unchanged.
    if (mode == 0) {
      EXPECT_EQ(testing::json_text(now), testing::json_text(was)) << sample;
    } else if (mode <= 3) {
      // Line primitives keep their mode, be it separate lines, a loop or a strip, and must have
      // indices afterwards.
      EXPECT_EQ(json_index_value(now.get("mode")), mode) << sample;
      EXPECT_TRUE(json_index_value(now.get("indices"))) << sample;
    } else {
      // A list may be written as mode 4 or by leaving the mode out, so both are accepted.
      EXPECT_EQ(json_index_value(now.get("mode")).value_or(4), 4u) << sample;
      ++triangle_samples;
    }
    save(document, out);
    copies.push_back(copy);
    outputs.push_back(out);
  }
  EXPECT_EQ(triangle_samples, 8u);  // 2 strips, 2 fans, 4 lists

  for (const std::string& line : validator_errors(outputs)) EXPECT_EQ(line, "0");
  // Copies come first and outputs after them in the same order, so sample i has its original at i
  // and its result at i + 16.
  std::vector<fs::path> both = copies;
  both.insert(both.end(), outputs.begin(), outputs.end());
  const auto polygons = blender_polygons(both, "mesh-passes-modes-blender");
  // The size test in the loop condition prevents reads past the end after a failed import, which
  // blender_polygons has already reported.
  for (std::size_t i = 0; i < samples.size() && polygons.size() == both.size(); ++i) {
    // Zero is allowed here because points and lines form no polygons.
    EXPECT_GE(polygons[i], 0) << samples[i];
    EXPECT_EQ(polygons[samples.size() + i], polygons[i]) << samples[i];
  }
}

// Assumes triangle lists, three indices to a triangle. A primitive without indices adds nothing to
// the sum.
std::uint64_t triangle_count(const GltfDocument& document) {
  std::uint64_t out = 0;
  for (std::uint64_t m = 0; m < mesh_count(document.root); ++m) {
    for (const JsonObject* p : mesh_primitives(document.root, m)) {
      if (auto indices = json_index_value(p->get("indices")))
        out += document.accessors.at(*indices).element_count() / 3;
    }
  }
  return out;
}

TEST(GltfMeshPassesInterop, GridAtHalfMatchesGltfpackAndImports) {
  const fs::path gltfpack = tool("gltfpack");
  const fs::path dir = testing::scratch_dir("mesh-passes-grid");
  const fs::path grid = dir / "grid.glb", peer = dir / "gltfpack.glb", ours = dir / "ours.glb";
  // A quarter of the full grid's side: past 65,536 vertices, and quick in the sanitizer builds.
  constexpr std::uint32_t kCells = 256;
  testing::write_file(grid, testing::grid_glb_of(kCells, false));
  // The ratio and error limit are the ones given to our simplifier below. -noq turns off
  // gltfpack's quantization, so vertex attributes keep their float form.
  run_ok(quoted(gltfpack) + " -i " + quoted(grid) + " -o " + quoted(peer) + " -si 0.5 -se 0.01 -noq");
  GltfDocument document = load(grid);
  // Welding goes first so that triangles meeting at identical vertices share them by index when
  // the simplifier runs.
  ASSERT_TRUE(weld_vertices(document).ok());
  ASSERT_TRUE(simplify_primitives(document, {.ratio = 0.5, .error = 0.01}).ok());
  save(document, ours);

  const double mine = static_cast<double>(triangle_count(load(ours)));
  const double theirs = static_cast<double>(triangle_count(load(peer)));
  // The full grid has 131072 triangles, so half is 65536 and this floor is about 52429. It shows
  // that gltfpack came near the target; had it stopped far off, agreeing with it would mean
  // little.
  EXPECT_GT(theirs, 0.4 * 2 * kCells * kCells);
  EXPECT_NEAR(mine, theirs, 0.01 * theirs);
  // The target is also an upper limit: at most 65536 triangles may remain, even where one percent
  // of tolerance would allow more.
  EXPECT_LE(mine, 0.5 * 2 * kCells * kCells);

  for (const std::string& line : validator_errors({ours})) EXPECT_EQ(line, "0");
  const auto polygons = blender_polygons({ours}, "mesh-passes-grid-blender");
  ASSERT_EQ(polygons.size(), 1u);
  // Equality is exact, so a triangle that Blender drops on import fails the test.
  EXPECT_EQ(polygons[0], mine);
}

TEST(GltfMeshPassesInterop, MorphAndSkinStreamsKeepOneElementPerVertex) {
  ASSERT_TRUE(fs::exists(kSamples)) << "assimp-testmodels is missing (scripts/install-deps.sh installs it)";
  const fs::path gltf_transform = tool("gltf-transform");
  const fs::path dir = testing::scratch_dir("mesh-passes-streams");
  const fs::path cube = dir / "AnimatedMorphCube.glb";
  run_ok(quoted(gltf_transform) + " copy " +
         quoted(kSamples / "glTF-Sample-Models" / "AnimatedMorphCube-glTF" / "AnimatedMorphCube.gltf") + " " +
         quoted(cube));
  const std::vector<fs::path> inputs = {cube, kSamples / "simple_skin" / "simple_skin.gltf"};
  std::vector<fs::path> outputs;
  for (const fs::path& input : inputs) {
    GltfDocument document = load(input);
    ASSERT_TRUE(weld_vertices(document).ok()) << input;
    ASSERT_TRUE(simplify_primitives(document, {.ratio = 0.5, .error = 0.01}).ok()) << input;
    std::size_t checked = 0;
    for (std::uint64_t m = 0; m < mesh_count(document.root); ++m) {
      for (const JsonObject* p : mesh_primitives(document.root, m)) {
        // Each primitive in these inputs must have a POSITION; its element count is the reference
        // for the primitive's other streams.
        const std::uint64_t n = document.accessors.at(*primitive_attribute_index(*p, "POSITION")).element_count();
        // One index addresses the same element in each of these accessors, so a stream left at its
        // old length would pair vertices with the wrong data.
        for (std::uint64_t a : primitive_vertex_accessors(*p)) {
          EXPECT_EQ(document.accessors.at(a).element_count(), n) << input << " accessor " << a;
          ++checked;
        }
      }
    }
    // Guards against loops that found nothing to compare: each input must have had at least three
    // accessors checked.
    EXPECT_GE(checked, 3u) << input;
    outputs.push_back(dir / ("simplified-" + input.stem().string() + ".glb"));
    save(document, outputs.back());
  }
  for (const std::string& line : validator_errors(outputs)) EXPECT_EQ(line, "0");
}

}  // namespace
}  // namespace vantolin::core
