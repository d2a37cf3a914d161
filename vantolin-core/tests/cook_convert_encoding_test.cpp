// Baking, vertex-cache order and the precision the HUBO conversion chooses per stream.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "hubo/helpers.h"
#include "hubo/read.h"
#include "hubo/write.h"
#include "vantolin-core/model/cook/convert/convert.h"
#include "vantolin-core/model/cook/convert/steps.h"
#include "vantolin-core/tests/cook_convert_fixture.h"

namespace vantolin::core {
namespace {

using namespace testing;
using cook_detail::encode_mesh;
using cook_detail::MaterialChoice;
using cook_detail::PrimitiveStreams;

// Runs small meshes through encode_mesh and checks what comes out: baked positions and winding,
// vertex order, and the precision picked for positions, normals and UVs. Most tests start from
// these hand-written streams, whose fourth vertex belongs to no triangle, so a result shows
// whether unused vertices were dropped. The matrix tests turn the reorder off, since it would
// renumber the vertices they look up by source number. The last test uses random meshes instead,
// writes the result with write_hubo, reads it back and measures the real error through
// hubo_vertex_position and stored_angle.
PrimitiveStreams quad_streams() {
  PrimitiveStreams s;
  s.vertex_count = 4;
  s.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 5, 5}};  // vertex 3 is used by no triangle
  s.indices = {2, 1, 0};
  s.normals = std::vector<std::array<float, 3>>{{1, 0, 0}, {0, 0, 1}, {0, 0, 1}, {0, 1, 0}};
  s.uvs = std::vector<std::array<float, 2>>{{0, 0}, {1, 0}, {0, 1}, {0.5, 0.5}};
  return s;
}

// The sign of x * y * z tells whether the matrix mirrors: (-1, 2, 1) gives -2, (1, 2, 1) gives 2
// and (0, 0, 1) gives 0.
Mat4 scale_matrix(double x, double y, double z) { return Mat4{x, 0, 0, 0, 0, y, 0, 0, 0, 0, z, 0, 0, 0, 0, 1}; }

TEST(CookConvertEncoding, MirrorsSwapTheWindingAndFlipNormalsTheInverseTransposeWay) {
  HuboSettings settings = unordered_float_settings();
  // Shipping the normals is what makes mesh.normals present for the checks below; under Rebuild or
  // None it is empty.
  settings.normals.value = NormalPrecision::Bits{12};
  const auto mirrored = encode_mesh(quad_streams(), scale_matrix(-1, 2, 1), "m", {}, settings, {});
  // A negative determinant turns the triangle inside out, so its last two corners trade places: 2,
  // 1, 0 becomes 2, 0, 1.
  EXPECT_EQ(mirrored.mesh.indices, (std::vector<std::uint32_t>{2, 0, 1}));
  EXPECT_EQ(mirrored.mesh.positions[1], (std::array<float, 3>{-1, 0, 0}));
  // The inverse transpose of scale (-1, 2, 1) is (-1, 0.5, 1). Normal (1, 0, 0) flips to (-1, 0,
  // 0), while (0, 1, 0) becomes (0, 0.5, 0) and has to be brought back to unit length to pass the
  // next check.
  EXPECT_EQ(mirrored.mesh.normals->at(0), (std::array<float, 3>{-1, 0, 0}));
  EXPECT_EQ(mirrored.mesh.normals->at(3), (std::array<float, 3>{0, 1, 0}));
  const auto plain = encode_mesh(quad_streams(), scale_matrix(1, 2, 1), "m", {}, settings, {});
  EXPECT_EQ(plain.mesh.indices, (std::vector<std::uint32_t>{2, 1, 0}));
  // A flattening transform leaves normals that vanish as they were.
  const auto flat = encode_mesh(quad_streams(), scale_matrix(0, 0, 1), "m", {}, settings, {});
  // With scales 0, 0, 1 the cofactors y * z, x * z and x * y are all 0, so even the normal along
  // the kept z axis loses its direction and must fall back to its source value.
  EXPECT_EQ(flat.mesh.normals->at(0), (std::array<float, 3>{1, 0, 0}));
  EXPECT_EQ(flat.mesh.normals->at(1), (std::array<float, 3>{0, 0, 1}));
}

TEST(CookConvertEncoding, ZeroWLeavesTheVertexUndivided) {
  // w = 2x: vertex (1, 0, 0) is divided by 2, vertices with x = 0 are left as they are.
  const Mat4 m{1, 0, 0, 2, 0, 1, 0, 0, 0, 0, 1, 0, 3, 0, 0, 0};
  // Elements run column by column, so element 12 adds 3 to x. Vertex 1 gives (4, 0, 0) with w = 2,
  // hence (2, 0, 0); vertex 0 gives (3, 0, 0) with w = 0, where a division would leave infinities
  // or NaN.
  const auto e = encode_mesh(quad_streams(), m, "m", {}, unordered_float_settings(), {});
  EXPECT_EQ(e.mesh.positions[0], (std::array<float, 3>{3, 0, 0}));
  EXPECT_EQ(e.mesh.positions[1], (std::array<float, 3>{2, 0, 0}));
  EXPECT_EQ(e.mesh.positions[2], (std::array<float, 3>{3, 1, 0}));
}

TEST(CookConvertEncoding, VertexCacheOrderNumbersVerticesByFirstUse) {
  HuboSettings settings;
  settings.normals.value = NormalPrecision::Bits{10};
  const auto e = encode_mesh(quad_streams(), kMat4Identity, "m", {}, settings, {});
  // Source indices 2, 1, 0 are numbered as they are met: 2 becomes 0, 1 stays 1 and 0 becomes 2.
  // Positions, UVs and the kept source normals must follow the same renumbering, or attributes
  // would land on the wrong corner.
  EXPECT_EQ(e.mesh.indices, (std::vector<std::uint32_t>{0, 1, 2}));
  EXPECT_EQ(e.mesh.positions, (std::vector<std::array<float, 3>>{{0, 1, 0}, {1, 0, 0}, {0, 0, 0}}));
  EXPECT_EQ(e.mesh.uvs->size(), 3u);
  EXPECT_EQ(e.mesh.uvs->at(0), (std::array<float, 2>{0, 1}));
  EXPECT_EQ(e.source.source_normals->size(), 3u);
  // Without the reorder the unused vertex stays.
  settings.reorder = Reorder::None;
  EXPECT_EQ(encode_mesh(quad_streams(), kMat4Identity, "m", {}, settings, {}).mesh.positions.size(), 4u);
}

TEST(CookConvertEncoding, NormalEncodingByStreamAndSetting) {
  struct Case {
    bool normals;
    NormalPrecision setting;
    hubo::NormalMode mode;
    std::uint8_t bits;
    float crease;
  };
  // Without source normals there is nothing to ship, so a bit count falls back to Rebuild, and a
  // requested crease of 30 becomes 0 as well. Out-of-range settings are clamped: bits to 1..16,
  // crease angles to 0..180.
  const Case cases[] = {
      {false, {NormalPrecision::None{}}, hubo::NormalMode::None, 0, 0},
      {false, {NormalPrecision::Bits{8}}, hubo::NormalMode::Rebuild, 0, 0},
      {false, {NormalPrecision::Rebuild{30}}, hubo::NormalMode::Rebuild, 0, 0},
      {true, {NormalPrecision::Bits{0}}, hubo::NormalMode::Shipped, 1, 0},
      {true, {NormalPrecision::Bits{40}}, hubo::NormalMode::Shipped, 16, 0},
      {true, {NormalPrecision::Rebuild{200}}, hubo::NormalMode::Rebuild, 0, 180},
      {true, {NormalPrecision::Rebuild{-5}}, hubo::NormalMode::Rebuild, 0, 0},
      {true, {NormalPrecision::None{}}, hubo::NormalMode::None, 0, 0},
      // Below about 0.00752 degrees: 16 at once. Axis normals survive the start level.
      {true, {NormalPrecision::Degrees{0.007}}, hubo::NormalMode::Shipped, 16, 0},
      {true, {NormalPrecision::Degrees{10}}, hubo::NormalMode::Shipped, hubo::rotation_bits_for_degrees(10), 0},
  };
  for (const Case& c : cases) {
    HuboSettings settings;
    settings.normals = c.setting;
    PrimitiveStreams s = quad_streams();
    if (!c.normals) s.normals.reset();
    const auto e = encode_mesh(s, kMat4Identity, "m", {}, settings, {});
    EXPECT_EQ(e.mesh.normal_mode, c.mode) << c.setting.value.index();
    EXPECT_EQ(e.mesh.normals.has_value(), c.mode == hubo::NormalMode::Shipped);
    // The source normals are kept beside the mesh even when the mode ships none, so this follows
    // the input and not the setting.
    EXPECT_EQ(e.source.source_normals.has_value(), c.normals);
    // Bits are compared for shipped normals only and the crease for rebuilt ones only; in the
    // other rows those columns are filler.
    if (c.mode == hubo::NormalMode::Shipped) {
      EXPECT_EQ(e.mesh.normal_bits, c.bits);
    }
    if (c.mode == hubo::NormalMode::Rebuild) {
      EXPECT_EQ(e.mesh.crease, c.crease);
    }
  }
}

// The default reorder drops vertex 3 at (5, 5, 5), which leaves the extents 1, 1, 0. Rounding is
// off by up to half a step per axis, so 10 bits can miss by sqrt(2) / 2 / 1023, about 0.69 mm, and
// 11 bits by 0.35 mm. For UVs, 1024 / 2 / 4095 is just over 0.125 texel, so 12 bits fail and 13
// hold; at 256 pixels 11 are enough.
TEST(CookConvertEncoding, PositionAndUvBits) {
  struct Case {
    PositionPrecision positions;
    UvPrecision uvs;
    bool flat;                // every position and UV equal
    bool known_size = false;  // a 256-pixel texture
    std::uint8_t position_bits, uv_bits;
  };
  // Extents (1, 1, 0): 0.5 mm takes 11 bits. UV range 1 at 0.125 texel of 1024: 13 bits.
  const Case cases[] = {
      {{PositionPrecision::Millimetres{0.5}}, {UvPrecision::Texels{0.125}}, false, false, 11, 13},
      {{PositionPrecision::Millimetres{0.5}}, {UvPrecision::Texels{0.125}}, false, true, 11, 11},
      {{PositionPrecision::Millimetres{0.5}}, {UvPrecision::Texels{0.125}}, true, false, 1, 1},
      {{PositionPrecision::Millimetres{1e-6}}, {UvPrecision::Texels{0}}, false, false, 0, 16},
      {{PositionPrecision::Bits{0}}, {UvPrecision::Bits{0}}, false, false, 1, 1},
      {{PositionPrecision::Bits{17}}, {UvPrecision::Bits{30}}, false, false, 16, 16},
      {{PositionPrecision::Float{}}, {UvPrecision::Bits{9}}, false, false, 0, 9},
  };
  for (const Case& c : cases) {
    HuboSettings settings;
    settings.positions = c.positions;
    settings.uvs = c.uvs;
    PrimitiveStreams s = quad_streams();
    if (c.flat) {
      // A range of zero needs no steps, yet the position count must stay at 1, because 0 means
      // floats.
      for (auto& p : s.positions) p = {2, 2, 2};
      for (auto& uv : *s.uvs) uv = {0.25, 0.25};
    }
    MaterialChoice material;
    material.texture_size = 256;
    // The size of 256 is set in each row but counts only with this flag; otherwise 1024 is
    // assumed.
    material.texture_size_known = c.known_size;
    const auto e = encode_mesh(s, kMat4Identity, "m", material, settings, {});
    // A position tolerance too fine for 16 bits ends up as floats, written as 0 bits. UVs have no
    // such way out: a tolerance of 0 texels stops at 16.
    EXPECT_EQ(e.mesh.position_bits, c.position_bits) << c.positions.value.index();
    EXPECT_EQ(e.mesh.uv_bits, c.uv_bits) << c.uvs.value.index();
    EXPECT_EQ(e.source.texture_size, c.known_size ? 256u : 1024u);
  }
  PrimitiveStreams no_uvs = quad_streams();
  no_uvs.uvs.reset();
  EXPECT_EQ(encode_mesh(no_uvs, kMat4Identity, "m", {}, {}, {}).mesh.uv_bits, 16);
}

TEST(CookConvertEncoding, CutoffOnlyWithATexture) {
  MaterialChoice material;
  material.name = "leaf";
  material.cutoff = 0.5f;
  EXPECT_EQ(encode_mesh(quad_streams(), kMat4Identity, "m", material, {}, {}).mesh.cutoff, 0.0f);
  // Index 0 is a real texture, so the cutoff must depend on the index being present, not on it
  // being non-zero.
  material.texture = 0;
  const auto e = encode_mesh(quad_streams(), kMat4Identity, "m", material, {}, {});
  EXPECT_EQ(e.mesh.cutoff, 0.5f);
  EXPECT_EQ(e.mesh.texture, 0u);
  EXPECT_EQ(e.mesh.material, "leaf");
}

// The angle between a unit normal and what the file stores for it.
double stored_angle(const std::array<float, 3>& n, const hubo::QuantizedStream& stream, std::uint32_t v) {
  const auto d = hubo::decode_octahedral_normal(stream.values[2 * v], stream.values[2 * v + 1], stream.bits);
  // The source normal was rounded to floats and is not exactly unit length, so its length is
  // divided out.
  const double len = std::sqrt(double(n[0]) * n[0] + double(n[1]) * n[1] + double(n[2]) * n[2]);
  const double c = (n[0] * d[0] + n[1] * d[1] + n[2] * d[2]) / len;
  // Rounding can push the cosine slightly past 1, where acos gives NaN, so it is clamped first.
  // The factor turns radians into degrees.
  return std::acos(std::clamp(c, -1.0, 1.0)) * 57.29577951308232;
}

TEST(CookConvertEncoding, FewestBitsHoldThroughTheFile) {
  std::mt19937 rng(6201);
  std::uniform_real_distribution<double> u(-1, 1);
  std::uniform_real_distribution<double> size(0.01, 10);
  for (int trial = 0; trial < 40; ++trial) {
    // Cycles of 3 and 4 share no factor, so 12 trials in a row cover each pair of tolerances;
    // trial 5 takes 10 mm with 0.7 degrees.
    const double mm = std::vector<double>{0.5, 2, 10}[trial % 3];
    const double degrees = std::vector<double>{0.05, 0.7, 4, 20}[trial % 4];
    PrimitiveStreams s;
    s.vertex_count = 300;
    const double extent = size(rng);
    s.normals.emplace();
    for (std::uint32_t v = 0; v < 300; ++v) {
      s.positions.push_back({float(u(rng) * extent), float(u(rng) * extent * 0.5), float(u(rng))});
      std::array<double, 3> n{u(rng), u(rng), u(rng)};
      const double len = std::hypot(n[0], n[1], n[2]);
      s.normals->push_back({float(n[0] / len), float(n[1] / len), float(n[2] / len)});
    }
    // These 298 overlapping triangles touch all 300 vertices, so the reorder has none to drop.
    for (std::uint32_t t = 0; t + 2 < 300; ++t) s.indices.insert(s.indices.end(), {t, t + 1, t + 2});
    HuboSettings settings;
    settings.positions.value = PositionPrecision::Millimetres{mm};
    settings.normals.value = NormalPrecision::Degrees{degrees};
    const auto e = encode_mesh(s, kMat4Identity, "m", {}, settings, {});
    // With 0 bits the positions would be floats, and the distance check below would say nothing
    // about quantisation.
    ASSERT_GT(e.mesh.position_bits, 0);

    auto file_of = [&](const hubo::HuboMesh& mesh) {
      hubo::HuboModel model;
      model.meshes.push_back(mesh);
      auto bytes = hubo::write_hubo(model);
      EXPECT_TRUE(bytes) << bytes.error();
      auto read = hubo::read_hubo(*bytes);
      EXPECT_TRUE(read) << read.error();
      return std::move(read->meshes.at(0));
    };
    // Corner by corner, as the writer may merge equal vertices.
    const hubo::StoredMesh stored = file_of(e.mesh);
    const auto read_indices = hubo::hubo_indices_u32(stored.indices);
    ASSERT_EQ(read_indices.size(), e.mesh.indices.size());
    const auto* normals = std::get_if<hubo::QuantizedStream>(&stored.normals);
    ASSERT_TRUE(normals);
    double worst_normal = 0;
    for (std::size_t k = 0; k < read_indices.size(); ++k) {
      const auto& p = e.mesh.positions[e.mesh.indices[k]];
      const auto q = hubo::hubo_vertex_position(stored.positions, read_indices[k]);
      // The limit holds for the distance in space, not per axis, and in metres: 2 mm allows 0.002.
      // The small relative slack covers rounding in the check itself.
      EXPECT_LE(std::hypot(q[0] - p[0], q[1] - p[1], q[2] - p[2]), mm / 1000 * (1 + 1e-9)) << trial;
      worst_normal =
          std::max(worst_normal, stored_angle(e.mesh.normals->at(e.mesh.indices[k]), *normals, read_indices[k]));
    }
    EXPECT_LE(worst_normal, degrees) << trial;
    // The start level's bound is a worst case that unit normals always meet, so the
    // search stays there.
    EXPECT_EQ(e.mesh.normal_bits, hubo::rotation_bits_for_degrees(static_cast<float>(degrees))) << trial;
  }
}

}  // namespace
}  // namespace vantolin::core
