// The HUBO conversion of sample models against glTF-Transform's world matrices and
// meshoptimizer's vertex-cache analysis (fails without the tools).
#include <gtest/gtest.h>
#include <meshoptimizer.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "hubo/write.h"
#include "vantolin-core/model/cook/convert/convert.h"
#include "vantolin-core/model/cook/convert/steps.h"
#include "vantolin-core/model/gltf/document/document_helpers.h"
#include "vantolin-core/model/gltf/read/read.h"
#include "vantolin-core/tests/cook_convert_fixture.h"
#include "vantolin-core/tests/gltf_samples.h"
#include "vantolin-core/tests/interop_tools.h"

namespace vantolin::core {
namespace {

using namespace testing;

// Compares convert_to_hubo with independent tools on sample models. The parameterised tests load a
// GLB, convert it, and check the baked positions against world matrices printed by this script,
// then the triangles and cache misses with and without the reorder. The two tests on single
// samples first turn a .gltf into a GLB with the command-line tool, because the conversion takes
// the file's bytes along with the parsed document, and then look at bones and indices. The
// position test pairs meshes by running through walk_scene's order, so it relies on the conversion
// emitting them in that same order.
constexpr std::string_view kWorldScript = R"(
import { createRequire } from 'module';
import fs from 'fs';
const [npm, file] = fs.readFileSync(process.argv[2], 'utf8').split('\n');
const require = createRequire(npm + '/');
const { NodeIO, Logger } = require('@gltf-transform/core');
const io = new NodeIO().setLogger(new Logger(Logger.Verbosity.SILENT));
const doc = await io.read(file);
doc.getRoot().listNodes().forEach((node, i) => {
  if (node.getMesh()) console.log([i, ...node.getWorldMatrix()].join('\t'));
});
)";

struct Sample {
  std::vector<std::uint8_t> glb;
  GltfDocument document;
};

// A file that does not parse is recorded as a test failure and leaves the document empty; the
// bytes are returned either way.
Sample load(const std::filesystem::path& path) {
  Sample s{read_file(path), {}};
  auto doc = load_gltf(s.glb);
  EXPECT_TRUE(doc) << path;
  if (doc) s.document = std::move(*doc);
  return s;
}

using Triangle = std::array<std::array<float, 3>, 3>;

// Each triangle as its three corner positions, rotated to start at the smallest corner.
std::vector<Triangle> triangles(const hubo::HuboMesh& mesh) {
  std::vector<Triangle> out;
  for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
    Triangle tri{mesh.positions[mesh.indices[t]], mesh.positions[mesh.indices[t + 1]],
                 mesh.positions[mesh.indices[t + 2]]};
    // Rotating keeps the winding while hiding which corner came first: (b, c, a) and (a, b, c)
    // become equal, but (a, c, b) stays different. Sorting the corners would hide a flipped
    // triangle.
    std::rotate(tri.begin(), std::min_element(tri.begin(), tri.end()), tri.end());
    out.push_back(tri);
  }
  // The reorder may change the order of triangles, so the list is sorted before comparing.
  // Repeated triangles stay in it and still have to match in number.
  std::sort(out.begin(), out.end());
  return out;
}

class CookConvertInterop : public ::testing::TestWithParam<const char*> {};

TEST_P(CookConvertInterop, PositionsAreBakedByTheWorldMatrix) {
  const auto path = kSamples / GetParam();
  const Sample sample = load(path);
  // The script's input is two lines, the npm directory and then the sample's path. It resolves its
  // packages from the first, so it does not matter where the script itself is stored.
  auto output =
      run_node(std::string("cook_world_") + path.stem().string(), kWorldScript, kNpm.string() + "\n" + path.string());
  ASSERT_TRUE(output);
  std::map<std::uint64_t, std::array<double, 16>> world;
  for (const std::string& line : split_lines(*output)) {
    const auto f = fields(line);
    // A line holds the node index and the 16 matrix elements, separated by tabs.
    ASSERT_EQ(f.size(), 17u) << line;
    auto& m = world[std::stoull(f[0])];
    for (int i = 0; i < 16; ++i) m[i] = std::stod(f[i + 1]);
  }
  ASSERT_FALSE(world.empty());

  // Float positions and no reorder keep each vertex at its source number and free of quantisation,
  // which the comparison by v below needs.
  const auto converted = convert_to_hubo(sample.document, sample.glb, unordered_float_settings(), 0);
  ASSERT_TRUE(converted) << converted.error();
  const auto& meshes = converted->model.meshes;
  // The mesh nodes in the order the conversion meets them, each primitive once.
  const auto walk = cook_detail::walk_scene(sample.document.root);
  const JsonArray& nodes = *sample.document.root.get("nodes")->if_array();
  std::size_t next = 0;
  double lo = INFINITY, hi = -INFINITY;
  for (const auto& mesh : meshes) {
    for (const auto& p : mesh.positions) {
      for (float x : p) lo = std::min<double>(lo, x), hi = std::max<double>(hi, x);
    }
  }
  // The tolerance scales with the widest span of coordinates over all meshes: a model from -100 to
  // 100 allows 0.0002.
  const double tolerance = 1e-6 * (hi - lo);
  for (std::uint64_t node : walk.order) {
    const JsonValue* mesh_index = nodes[node].get("mesh");
    if (!mesh_index) continue;
    ASSERT_TRUE(world.count(node)) << node;
    const Mat4& m = world[node];
    for (const JsonObject* primitive :
         mesh_primitives(sample.document.root, static_cast<std::uint64_t>(*mesh_index->if_number()))) {
      // Each primitive of each mesh node uses up one converted mesh, even when two nodes share a
      // mesh. A missing output mesh stops the test here, and a surplus one shows in the count
      // after the loop.
      ASSERT_LT(next, meshes.size());
      const auto& baked = meshes[next++];
      const auto source =
          read_accessor_elements(sample.document.accessors[*primitive_attribute_index(*primitive, "POSITION")]);
      ASSERT_EQ(baked.positions.size() * 3, source.size());
      for (std::size_t v = 0; v < baked.positions.size(); ++v) {
        const double x = source[3 * v], y = source[3 * v + 1], z = source[3 * v + 2];
        for (int r = 0; r < 3; ++r) {
          // The matrix is stored column by column, so row r reads elements r, 4 + r and 8 + r, and
          // the translation starts at 12.
          const double expected = m[r] * x + m[4 + r] * y + m[8 + r] * z + m[12 + r];
          ASSERT_NEAR(baked.positions[v][r], expected, tolerance) << node << " " << v;
        }
      }
    }
  }
  EXPECT_EQ(next, meshes.size());
}

TEST_P(CookConvertInterop, VertexCacheOrderKeepsTheTrianglesAtALowerAcmr) {
  const Sample sample = load(kSamples / GetParam());
  HuboSettings ordered = unordered_float_settings();
  // The reorder is the only setting that differs, so the float positions of both conversions can
  // be compared exactly.
  ordered.reorder = Reorder::VertexCache;
  const auto before = convert_to_hubo(sample.document, sample.glb, unordered_float_settings(), 0);
  const auto after = convert_to_hubo(sample.document, sample.glb, ordered, 0);
  ASSERT_TRUE(before && after);
  ASSERT_EQ(before->model.meshes.size(), after->model.meshes.size());
  double misses_before = 0, misses_after = 0, vertices = 0;
  for (std::size_t i = 0; i < before->model.meshes.size(); ++i) {
    const auto& a = before->model.meshes[i];
    const auto& b = after->model.meshes[i];
    EXPECT_EQ(triangles(a), triangles(b)) << i;
    // Both index lists are measured with the same simulated cache of 16 entries; acmr is the
    // number of vertices transformed per triangle.
    const auto sa = meshopt_analyzeVertexCache(a.indices.data(), a.indices.size(), a.positions.size(), 16, 0, 0);
    const auto sb = meshopt_analyzeVertexCache(b.indices.data(), b.indices.size(), b.positions.size(), 16, 0, 0);
    EXPECT_LE(sb.acmr, sa.acmr) << i;
    // Multiplying by the triangle count turns the ratio back into misses, so large meshes weigh
    // more in the sum: 12 triangles at 2.0 add 24.
    misses_before += sa.acmr * (a.indices.size() / 3.0);
    misses_after += sb.acmr * (b.indices.size() / 3.0);
    // Each vertex in use has to be loaded at least once, so this sum is the lowest number of
    // misses the reorder can reach.
    vertices += static_cast<double>(b.positions.size());
  }
  // A model that loads each vertex once already (the box) cannot improve.
  if (misses_before > vertices) {
    EXPECT_LT(misses_after, misses_before);
  } else {
    EXPECT_EQ(misses_after, vertices);
  }
}

// A GLB of the sample made by gltf-transform copy, which embeds its buffers.
Sample copied(const std::string& relative) {
  const auto dir = scratch_dir("cook_convert_copy");
  const auto out = dir / (std::filesystem::path(relative).stem().string() + ".glb");
  // The tool's output is discarded, so its exit status is the only sign of failure. The quotes
  // keep paths with spaces in one piece.
  EXPECT_EQ(run((kNpm / ".bin" / "gltf-transform").string() + " copy '" + (kSamples / relative).string() + "' '" +
                out.string() + "' >/dev/null 2>&1"),
            0)
      << "gltf-transform comes with scripts/install-deps.sh";
  return load(out);
}

TEST(CookConvertSamples, SimpleSkinGivesTheNodeTreeAsBones) {
  const Sample sample = copied("simple_skin/simple_skin.gltf");
  const auto c = convert_to_hubo(sample.document, sample.glb, {}, 0);
  ASSERT_TRUE(c) << c.error();
  ASSERT_TRUE(c->model.skin);
  const auto& skin = *c->model.skin;
  ASSERT_EQ(skin.size(), 3u);
  // The skinned node 0 holds the joints 1 and 2: it becomes their root bone.
  EXPECT_EQ(skin[0].parent, std::nullopt);
  EXPECT_EQ(skin[1].parent, 0u);
  EXPECT_EQ(skin[2].parent, 1u);
  EXPECT_EQ(skin[1].translation, (std::array<float, 3>{0, 1, 0}));
  // Element 13 is the y translation of a matrix stored by columns; -1 undoes the joint's own
  // offset of 1 along y.
  EXPECT_EQ(skin[1].inverse_bind[13], -1.0f);  // the file's bind of joint 1
  ASSERT_EQ(c->model.meshes.size(), 1u);
  EXPECT_TRUE(c->model.meshes[0].joints);
  ASSERT_EQ(c->model.clips.size(), 1u);
  EXPECT_TRUE(hubo::write_hubo(c->model));
}

TEST(CookConvertSamples, IndicesOutOfRangeAreDroppedAndTheModelWrites) {
  for (const char* name : {"IndexOutOfRange/IndexOutOfRange.gltf", "IndexOutOfRange/AllIndicesOutOfRange.gltf"}) {
    const Sample sample = copied(name);
    const auto c = convert_to_hubo(sample.document, sample.glb, {}, 0);
    ASSERT_TRUE(c) << name << ": " << c.error();
    for (const auto& mesh : c->model.meshes) {
      // A mesh left with no indices passes this loop, so the write below is what shows that such a
      // model is still accepted.
      for (std::uint32_t i : mesh.indices) EXPECT_LT(i, mesh.positions.size()) << name;
    }
    auto written = hubo::write_hubo(c->model);
    EXPECT_TRUE(written) << name << ": " << written.error();
  }
}

INSTANTIATE_TEST_SUITE_P(Samples, CookConvertInterop,
                         ::testing::Values("2CylinderEngine-glTF-Binary/2CylinderEngine.glb",
                                           "BoxTextured-glTF-Binary/BoxTextured.glb"));

}  // namespace
}  // namespace vantolin::core
