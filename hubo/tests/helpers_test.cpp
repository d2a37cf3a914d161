// The HUBO helpers: image kinds, normal bits from an angle, octahedral decoding and the
// decoding of stored vertices.
#include <gtest/gtest.h>

#include <cmath>

#include "hubo/helpers.h"

namespace hubo {
namespace {

// Pins the helpers down at their edges, mostly through tables of input and expected result. The
// signature, angle and normal tests call one function per row or point, while the vertex tests
// build small streams whose decoded values can be worked out by hand. Expected values are exact
// where the arithmetic is, and carry a tolerance where normalising rounds.
TEST(SniffImageKind, Table) {
  const struct {
    std::vector<uint8_t> bytes;
    uint8_t kind;
  } cases[] = {
      {{0x89, 0x50, 0x4E, 0x47}, kImagePng},
      {{0x89, 0x50, 0x4E}, kImageUnknown},
      {{0xFF, 0xD8, 0xFF}, kImageJpeg},
      {{0xFF, 0xD8}, kImageUnknown},
      {{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P'}, kImageWebp},
      {{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}, kImageUnknown},
      {{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B'}, kImageUnknown},
      {{}, kImageUnknown},
  };
  for (const auto& c : cases) EXPECT_EQ(sniff_image_kind(c.bytes), c.kind) << c.bytes.size();
}

// The pairs 246.38/246.36 and 35.2/35.19 bracket a threshold from both sides. Tiny, zero, negative
// and NaN angles all end at the ceiling of 16 bits.
TEST(RotationBitsForDegrees, Table) {
  const struct {
    float degrees;
    uint8_t bits;
  } cases[] = {
      {360, 1},
      {246.38f, 1},
      {246.36f, 2},
      {180, 2},
      // 0.61429 radians is 35.196 degrees: the threshold of 3 bits.
      {35.2f, 3},
      {35.19f, 4},
      {1, 8},
      {0.01f, 15},
      {0.001f, 16},
      {0, 16},
      {-5, 16},
      {NAN, 16},
  };
  for (const auto& c : cases) EXPECT_EQ(rotation_bits_for_degrees(c.degrees), c.bits) << c.degrees;
}

TEST(DecodeOctahedralNormal, Table) {
  // (255, 255) at 8 bits is x = y = 1, z = -1, which folds to (0, 0, -1).
  EXPECT_EQ(decode_octahedral_normal(255, 255, 8), (std::array<double, 3>{0, 0, -1}));
  // (128, 128) is x = y = 1/255 and z = 253/255.
  const auto up = decode_octahedral_normal(128, 128, 8);
  EXPECT_NEAR(up[2], 1, 1e-4);
  // The length of (1, 1, 253) is sqrt(2 + 253 * 253); the tight tolerance needs double arithmetic
  // throughout.
  EXPECT_NEAR(up[0], 1 / std::sqrt(2.0 + 253 * 253), 1e-15);
  // At 10 bits the values sit left-aligned in 16: 1023 is 0xFFC0. (1023, 511) is x = 1 and
  // y = -1/1023, just past the fold: close to +x.
  const auto plus_x = decode_octahedral_normal(1023 << 6, 511 << 6, 10);
  EXPECT_NEAR(plus_x[0], 1, 1e-5);
  // Here z is 1 - 1 - 1/1023 = -1/1023 and the fold turns x into 1022/1023 and y into 0, so z over
  // x is -1/1022.
  EXPECT_NEAR(plus_x[2], -1.0 / 1022, 1e-5);
  EXPECT_NEAR(decode_octahedral_normal(0, 511 << 6, 10)[0], -1, 1e-5);
}

TEST(DecodeVertices, ComponentsPositionsAndIndices) {
  // With a scale of 0 the stored values drop out and the offset alone remains.
  const QuantizedStream flat{.values = {7, 9, 11, 1, 2, 3}, .offset = {1.5f, -2, 0}, .scale = {0, 0, 0}, .bits = 16};
  EXPECT_EQ(dequantize_vertex(flat, 1), (std::vector<double>{1.5, -2, 0}));
  const QuantizedStream uv{
      .values = {0, 0x8000, 0xFFFF, 0}, .offset = {0, 1}, .scale = {1.0 / 65535, 2.0 / 65535}, .bits = 16};
  // Two offsets mean two components, so vertex 1 starts at `values[2]`: 65535 / 65535 + 0 and 0 +
  // 1.
  EXPECT_EQ(dequantize_vertex(uv, 1), (std::vector<double>{1, 1}));
  EXPECT_DOUBLE_EQ(dequantize_vertex(uv, 0)[1], 1 + 0x8000 * 2.0 / 65535);

  const PositionStream floats = FloatPositions{{1, 2, 3, -4, 5.5f, 1e30f}};
  EXPECT_EQ(hubo_vertex_position(floats, 1), (std::array<double, 3>{-4, 5.5, double(1e30f)}));
  // 2 * 0.5 + 1 = 2, 4 * 0.25 + 1 = 2 and 6 * 1 + 1 = 7; `bits` plays no part, as the scale
  // already accounts for it.
  const PositionStream quantised =
      QuantizedStream{.values = {2, 4, 6}, .offset = {1, 1, 1}, .scale = {0.5, 0.25, 1}, .bits = 15};
  EXPECT_EQ(hubo_vertex_position(quantised, 0), (std::array<double, 3>{2, 2, 7}));

  EXPECT_EQ(hubo_indices_u32(MeshIndices{MeshIndices::U16{0, 65535, 2}}), (std::vector<uint32_t>{0, 65535, 2}));
  EXPECT_EQ(hubo_indices_u32(MeshIndices{MeshIndices::U32{70000, 1, 2}}), (std::vector<uint32_t>{70000, 1, 2}));
  // The vertex count picks the width: 65536 vertices end at number 65535, which still fits, while
  // 65537 go wide even with small indices.
  EXPECT_TRUE(MeshIndices::for_vertex_count({0, 1, 65535}, 65536).is_u16());
  EXPECT_FALSE(MeshIndices::for_vertex_count({0, 1, 2}, 65537).is_u16());
}

TEST(DecodeVertices, ThePositionIteratorRunsVertexAfterVertex) {
  // The stream holds three vertices but the iterator is given two, so a 99 in the result would
  // mean it ran by the stream's size.
  const QuantizedStream q{
      .values = {1, 2, 3, 4, 5, 6, 99, 99, 99}, .offset = {0, 10, 20}, .scale = {1, 1, 1}, .bits = 16};
  DequantizedPositions it{.stream = &q, .vertex_count = 2};
  std::vector<double> seen;
  while (auto v = dequantized_positions_next(it)) seen.push_back(*v);
  EXPECT_EQ(seen, (std::vector<double>{1, 12, 23, 4, 15, 26}));
  // An exhausted iterator stays exhausted when asked again.
  EXPECT_FALSE(dequantized_positions_next(it));
  DequantizedPositions none{.stream = &q, .vertex_count = 0};
  EXPECT_FALSE(dequantized_positions_next(none));
}

}  // namespace
}  // namespace hubo
