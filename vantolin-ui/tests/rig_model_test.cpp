/*
 * Checks how the nodes of a glTF file become the rest transforms, joint list and meshes of a rig.
 * Each test writes just the JSON it is about, and document() completes it into a loadable binary
 * file with one shared triangle. gltf_rig_nodes is tested on its own for transforms, names,
 * parents and joints, and build_rig_model for its mesh copies. The rotation taken from a mirrored
 * matrix is compared with the one SciPy finds from the same numbers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>

#include "foundation/tests/node_tool.h"
#include "vantolin-core/model/gltf/read/read.h"
#include "vantolin-core/tests/anim_fixture.h"
#include "vantolin-ui/animations/rig_model.h"

namespace vantolin::ui {
namespace {

core::GltfDocument document(const std::string& json) {
  core::testing::BinBytes bin;
  // Three corners of three floats are 9 × 4 = 36 bytes, which the count of 3 and both byteLength
  // values below must match.
  bin.f32({0, 0, 0, 1, 0, 0, 0, 1, 0});
  // The caller's JSON goes between two commas, so it must be one or more members without a comma
  // at either end.
  const std::string full =
      R"({"asset":{"version":"2.0"},)" + json +
      R"(,"accessors":[{"bufferView":0,"componentType":5126,"count":3,"type":"VEC3","min":[0,0,0],"max":[1,1,0]}],)"
      R"("bufferViews":[{"buffer":0,"byteLength":36}],"buffers":[{"byteLength":36}]})";
  auto doc = core::load_gltf(core::testing::make_glb(full, bin.bytes));
  EXPECT_TRUE(doc.ok()) << (doc.ok() ? "" : doc.error());
  // After a failed load the caller gets an empty document, and its own checks then run on that.
  return doc.ok() ? std::move(doc).value() : core::GltfDocument{};
}

TEST(RigModel, ANegativeDeterminantGivesANegativeXScaleAndTheRotationScipyFinds) {
  // A rotation about (1, 2, 3) by 1.1 rad, scaled by (-2, 3, 0.5) (a mirror), then moved.
  const double axis[3] = {1 / std::sqrt(14.0), 2 / std::sqrt(14.0), 3 / std::sqrt(14.0)};
  const double angle = 1.1, c = std::cos(angle), s = std::sin(angle);
  double r[3][3];
  // Rodrigues' formula: this loop makes the symmetric part, and the three lines after it add the
  // sine terms with opposite signs across the diagonal.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r[i][j] = (i == j ? c : 0) + (1 - c) * axis[i] * axis[j];
  r[0][1] -= s * axis[2], r[1][0] += s * axis[2];
  r[0][2] += s * axis[1], r[2][0] -= s * axis[1];
  r[1][2] -= s * axis[0], r[2][1] += s * axis[0];
  const double scale[3] = {-2, 3, 0.5};
  Mat4 m{};
  // glTF matrices are stored by column, so element (row, col) is at 4 * col + row. Scaling whole
  // columns means scale first, then rotation. The determinant is -2 × 3 × 0.5 = -3.
  for (int col = 0; col < 3; ++col)
    for (int row = 0; row < 3; ++row) m[4 * col + row] = r[row][col] * scale[col];
  m[12] = 4, m[13] = -5, m[14] = 6, m[15] = 1;
  std::ostringstream text;
  // 17 digits bring a double back exactly; fewer would use up the 1e-12 tolerance in the text
  // alone.
  text.precision(17);
  for (int i = 0; i < 16; ++i) text << (i ? "," : "") << m[i];
  const core::GltfDocument doc = document(R"("nodes":[{"name":"mirror","matrix":[)" + text.str() + "]}]");
  const RigNodes nodes = gltf_rig_nodes(doc);
  ASSERT_EQ(nodes.rest.size(), 1u);
  const RestTransform& rest = nodes.rest[0];
  // Column lengths are positive, so the mirror shows in the determinant alone, and its sign is put
  // on X. The script does the same before it asks for the rotation.
  EXPECT_NEAR(rest.scale[0], -2, 1e-12);
  EXPECT_NEAR(rest.scale[1], 3, 1e-12);
  EXPECT_NEAR(rest.scale[2], 0.5, 1e-12);
  EXPECT_EQ(rest.translation, (std::array<double, 3>{4, -5, 6}));

  const auto out = core::testing::run_debian_python("rig_model_scipy", R"(
import sys
import numpy as np
from scipy.spatial.transform import Rotation
m = np.array([float(v) for v in open(sys.argv[1]).read().split(',')]).reshape(4, 4).T
a = m[:3, :3].copy()
lengths = np.linalg.norm(m[:, :3], axis=0)
lengths[0] *= np.sign(np.linalg.det(m))
q = Rotation.from_matrix(a / lengths).as_quat()
print(' '.join(repr(v) for v in q))
)",
                                                    text.str());
  ASSERT_TRUE(out);
  double q[4];
  ASSERT_EQ(std::sscanf(out->c_str(), "%lf %lf %lf %lf", &q[0], &q[1], &q[2], &q[3]), 4) << *out;
  // For the same rotation this sum is plus or minus (w² + x²), so two of the four products give
  // the sign. Here w is cos 0.55, about 0.85, well away from zero.
  const double sign = (q[3] * rest.rotation[3] + q[0] * rest.rotation[0]) < 0 ? -1 : 1;  // q and -q are one rotation
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(rest.rotation[i], sign * q[i], 1e-12) << i;
}

TEST(RigModel, JointsAreTheValidSkinJointsAscendingElseEveryNode) {
  struct Case {
    const char* what;
    std::string skins;
    std::vector<std::uint64_t> joints;
  };
  // A joint counts if it is an integer that names one of the four nodes, so 4 is just out of
  // range. Duplicates across skins merge, and if none is left every node is a joint.
  const Case cases[] = {
      {"no skins", "", {0, 1, 2, 3}},
      {"joints 3 and 1", R"(,"skins":[{"joints":[3,1]}])", {1, 3}},
      {"two skins share", R"(,"skins":[{"joints":[2]},{"joints":[2,0]}])", {0, 2}},
      {"only values that are not node indices", R"(,"skins":[{"joints":[2.5,-1,"3",4]}])", {0, 1, 2, 3}},
      {"a good one among them", R"(,"skins":[{"joints":[2.5,1,"3"]}])", {1}},
      {"skins without joints", R"(,"skins":[{}])", {0, 1, 2, 3}},
  };
  for (const Case& c : cases) {
    const RigNodes nodes =
        gltf_rig_nodes(document(R"("nodes":[{"name":"a","children":[1]},{},{"name":3},{"name":"d"}])" + c.skins));
    EXPECT_EQ(nodes.joints, c.joints) << c.what;
    // A missing name and one that is not a string, the 3 of the third node, both become empty, so
    // names stay in step with node indices.
    EXPECT_EQ(nodes.names, (std::vector<std::string>{"a", "", "", "d"})) << c.what;
    ASSERT_EQ(nodes.parents.size(), 4u);
    EXPECT_EQ(nodes.parents[1], 0u);
    EXPECT_FALSE(nodes.parents[0]);
  }
  EXPECT_TRUE(gltf_rig_nodes(document(R"("scenes":[])")).joints.empty()) << "no nodes array: no joints";
}

TEST(RigModel, AMeshUsedTwiceLeavesOneCopyWithANewId) {
  const core::GltfDocument doc =
      document(R"("scene":0,"scenes":[{"nodes":[0,1]}],"nodes":[{"mesh":0},{"mesh":0,"translation":[2,0,0]}],)"
               R"("meshes":[{"primitives":[{"attributes":{"POSITION":0}}]}])");
  const RigModel model = build_rig_model(doc, nullptr);
  ASSERT_EQ(model.meshes.size(), model.scene.assets.meshes.size());
  ASSERT_FALSE(model.meshes.empty());
  for (std::size_t i = 0; i < model.meshes.size(); ++i) {
    EXPECT_NE(model.meshes[i]->id, model.scene.assets.meshes[i]->id) << "a used mesh is the model's own copy";
    EXPECT_EQ(model.meshes[i]->positions, model.scene.assets.meshes[i]->positions);
    EXPECT_EQ(model.meshes[i]->indices, model.scene.assets.meshes[i]->indices);
  }
  // A set drops repeats, so equal sizes mean no two meshes share an id.
  std::set<std::uint64_t> ids;
  for (const auto& mesh : model.meshes) ids.insert(mesh->id);
  EXPECT_EQ(ids.size(), model.meshes.size());
  // The document has no skins, so both nodes count as joints.
  EXPECT_EQ(model.nodes.joints, (std::vector<std::uint64_t>{0, 1}));
}

}  // namespace
}  // namespace vantolin::ui
