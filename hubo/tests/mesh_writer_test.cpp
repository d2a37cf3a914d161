// The HUBO mesh writer: quantisation, skin-weight bytes, joint width, colours and the
// merging of vertices that have become byte-identical, seen through what reads back.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "hubo/helpers.h"
#include "hubo/read.h"
#include "hubo/write.h"

namespace hubo {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

TEST(WeightsToBytes, Table) {
  const struct {
    std::array<float, 4> weights;
    std::array<uint8_t, 4> bytes;
  } cases[] = {
      {{1, 1, 1, 0}, {85, 85, 85, 0}},
      {{0, 0, 0, 0}, {255, 0, 0, 0}},
      // Both round to 128; the first of the two largest absorbs the -1.
      {{0.5f, 0.5f, 0, 0}, {127, 128, 0, 0}},
      {{0.25f, 0.25f, 0.25f, 0.25f}, {63, 64, 64, 64}},
      {{0, 0, 0, 3}, {0, 0, 0, 255}},
      {{-1, 2, 0, 0}, {0, 255, 0, 0}},
      {{NAN, 0, 1, 0}, {0, 0, 255, 0}},
      // An infinite weight counts as 0 rather than making every share NaN.
      {{kInf, 1, 1, 0}, {0, 127, 128, 0}},
      {{kInf, -kInf, NAN, 0}, {255, 0, 0, 0}},
      {{1e-40f, 0, 0, 1e-40f}, {127, 0, 0, 128}},
      {{3e38f, 3e38f, 3e38f, 3e38f}, {63, 64, 64, 64}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(weights_to_bytes(c.weights), c.bytes) << c.weights[0] << " " << c.weights[1];
  }
}

// A mesh written alone and read back.
StoredMesh written_and_read(const HuboMesh& mesh) {
  HuboModel model;
  model.meshes = {mesh};
  auto bytes = write_hubo(model);
  EXPECT_TRUE(bytes) << bytes.error();
  if (!bytes) return {};
  auto file = read_hubo(*bytes);
  EXPECT_TRUE(file) << file.error();
  return file ? file->meshes[0] : StoredMesh{};
}

HuboMesh triangle() {
  HuboMesh m;
  m.name = "tri";
  m.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  m.indices = {0, 1, 2};
  m.position_bits = 16;
  return m;
}

TEST(MeshWriter, ShippedNormalsAreOctahedral) {
  HuboMesh m = triangle();
  m.normal_mode = NormalMode::Shipped;
  m.normals = std::vector<std::array<float, 3>>{{0, 0, -1}, {0, 0, 1}, {1, 0, 0}};
  for (uint8_t bits : {8, 10, 16}) {
    m.normal_bits = bits;
    const StoredMesh s = written_and_read(m);
    const auto& q = std::get<QuantizedStream>(s.normals);
    const uint16_t top = uint16_t(((1u << bits) - 1) << (q.container - bits));
    // (0, 0, -1) folds to (1, 1): the largest stored value in both components.
    EXPECT_EQ(q.values[0], top) << int(bits);
    EXPECT_EQ(q.values[1], top) << int(bits);
    for (uint32_t v = 0; v < 3; ++v) {
      const auto n = decode_octahedral_normal(q.values[2 * v], q.values[2 * v + 1], bits);
      const auto& want = (*m.normals)[v];
      const double cosine = n[0] * want[0] + n[1] * want[1] + n[2] * want[2];
      EXPECT_GT(cosine, std::cos(4.3 / ((1 << bits) - 1))) << int(bits) << " vertex " << v;
    }
  }
}

TEST(MeshWriter, NonNumbersQuantiseToTheBottomStep) {
  HuboMesh m = triangle();
  m.positions[1] = {NAN, 0, 4};
  m.normal_mode = NormalMode::Shipped;
  m.normal_bits = 8;
  m.normals = std::vector<std::array<float, 3>>{{NAN, 0, 1}, {0, 0, 1}, {0, 0, 0}};
  m.uvs = std::vector<std::array<float, 2>>{{NAN, 0}, {1, 1}, {0, 0}};
  m.uv_bits = 12;
  const StoredMesh s = written_and_read(m);
  const auto& p = std::get<QuantizedStream>(s.positions);
  // NaN is left out of the bounds: x runs 0..0 and z 0..4.
  EXPECT_EQ(p.offset, (std::vector<float>{0, 0, 0}));
  EXPECT_EQ(p.values[3], 0);
  EXPECT_EQ(p.values[5], 0xFFFF);
  EXPECT_EQ(std::get<QuantizedStream>(s.normals).values[0], 0);
  EXPECT_EQ(std::get<QuantizedStream>(s.normals).values[4], 128);  // a zero normal is (0, 0)
  EXPECT_EQ(s.uvs->values[0], 0);
}

TEST(MeshWriter, AnAxisWithoutExtentWritesZero) {
  // Three corners that stay apart once x is the same everywhere, so none is merged away.
  HuboMesh m = triangle();
  m.positions = {{3.5f, 0, 0}, {3.5f, 1, 0}, {3.5f, 0, 1}};
  const StoredMesh s = written_and_read(m);
  ASSERT_EQ(s.vertex_count, 3u);
  const auto& q = std::get<QuantizedStream>(s.positions);
  ASSERT_EQ(q.values.size(), 3u * s.vertex_count);
  for (uint32_t v = 0; v < s.vertex_count; ++v) {
    EXPECT_EQ(q.values[3 * v], 0);
    EXPECT_EQ(hubo_vertex_position(s.positions, v)[0], 3.5);
  }
}

TEST(MeshWriter, JointWidthFollowsTheLargestIndex) {
  HuboMesh m = triangle();
  m.joints = std::vector<std::array<uint16_t, 4>>{{0, 1, 2, 255}, {0, 0, 0, 0}, {3, 0, 0, 0}};
  const StoredMesh narrow = written_and_read(m);
  EXPECT_EQ(narrow.joint_width, 1);
  EXPECT_EQ(narrow.joints, (std::vector<uint16_t>{0, 1, 2, 255, 0, 0, 0, 0, 3, 0, 0, 0}));
  (*m.joints)[2][1] = 256;
  const StoredMesh wide = written_and_read(m);
  EXPECT_EQ(wide.joint_width, 2);
  EXPECT_EQ(wide.joints, (std::vector<uint16_t>{0, 1, 2, 255, 0, 0, 0, 0, 3, 256, 0, 0}));
}

TEST(MeshWriter, OneColourOrAColourPerVertex) {
  HuboMesh m = triangle();
  m.colours = std::vector<std::array<uint8_t, 4>>(3, {255, 0, 0, 255});
  EXPECT_EQ(std::get<OneColour>(written_and_read(m).colours).rgba, (std::array<uint8_t, 4>{255, 0, 0, 255}));
  (*m.colours)[2] = {255, 0, 0, 254};
  EXPECT_EQ(std::get<VertexColours>(written_and_read(m).colours).bytes,
            (std::vector<uint8_t>{255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 254}));
  HuboMesh empty;
  empty.name = "none";
  empty.colours = std::vector<std::array<uint8_t, 4>>{};
  EXPECT_TRUE(std::holds_alternative<VertexColours>(written_and_read(empty).colours));
}

TEST(MeshWriter, MergesVerticesWhoseWrittenBytesAgree) {
  // Two quads' worth of corners: vertices 3 and 4 repeat 1 and 2 exactly.
  HuboMesh m;
  m.name = "strip";
  m.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
  m.indices = {0, 1, 2, 4, 3, 5};
  m.position_bits = 8;
  m.normals = std::vector<std::array<float, 3>>{{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 1, 0}, {1, 0, 0}, {0, 0, 1}};
  m.normal_bits = 8;

  m.normal_mode = NormalMode::Shipped;
  EXPECT_EQ(written_and_read(m).vertex_count, 6u);  // the shipped normals tell them apart

  m.normal_mode = NormalMode::None;
  const StoredMesh merged = written_and_read(m);
  EXPECT_EQ(merged.vertex_count, 4u);
  EXPECT_EQ(hubo_indices_u32(merged.indices), (std::vector<uint32_t>{0, 1, 2, 2, 1, 3}));

  // Rebuilt normals are not written either, so the same vertices merge before the rebuild.
  m.normal_mode = NormalMode::Rebuild;
  m.crease = 45;
  EXPECT_EQ(written_and_read(m).vertex_count, 4u);

  // A UV seam keeps them apart.
  m.uvs = std::vector<std::array<float, 2>>{{0, 0}, {1, 0}, {0, 1}, {0.5f, 0}, {0, 1}, {1, 1}};
  m.uv_bits = 8;
  EXPECT_EQ(written_and_read(m).vertex_count, 5u);
}

TEST(MeshWriter, BoundsCoverEveryVertexBeforeMerging) {
  // At 1 bit, 0 and 0.25 both become step 0 and merge; the written maximum is still 1.
  HuboMesh m;
  m.name = "steps";
  m.positions = {{0, 0, 0}, {0.25f, 0, 0}, {1, 0, 0}};
  m.indices = {0, 1, 2};
  m.position_bits = 1;
  const StoredMesh s = written_and_read(m);
  EXPECT_EQ(s.vertex_count, 2u);
  EXPECT_EQ(hubo_indices_u32(s.indices), (std::vector<uint32_t>{0, 0, 1}));
  const auto& q = std::get<QuantizedStream>(s.positions);
  EXPECT_EQ(q.values, (std::vector<uint16_t>{0, 0, 0, 0x8000, 0, 0}));
  EXPECT_EQ(hubo_vertex_position(s.positions, 1)[0], 1.0);
}

TEST(MeshWriter, FloatPositionsAreWrittenAsTheyAre) {
  HuboMesh m = triangle();
  m.position_bits = 0;
  m.positions[1] = {1e-30f, -0.0f, 3e38f};
  const StoredMesh s = written_and_read(m);
  EXPECT_EQ(std::get<FloatPositions>(s.positions).values, (std::vector<float>{0, 0, 0, 1e-30f, -0.0f, 3e38f, 0, 1, 0}));
}

}  // namespace
}  // namespace hubo
