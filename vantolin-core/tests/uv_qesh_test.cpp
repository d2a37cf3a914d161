// UV maps of QESH meshes, and edited UVs written back into a mesh and through its file.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "qesh/reader.h"
#include "qesh/writer.h"
#include "vantolin-core/model/qesh/uv.h"
#include "vantolin-core/tests/uv_qesh_fixture.h"

namespace vantolin::core {
namespace {

using qesh::QeshTypeTag;
using testing::qesh_attribute;
using testing::qesh_quad_grid;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(UvMapFromQesh, SidesBecomeFacesWithTheirMaterials) {
  qesh::QeshModel m = qesh_quad_grid(2, 1);
  // A model without UV data yields no map, not an empty one.
  EXPECT_FALSE(uv_map_from_qesh(qesh::QeshModel{}).has_value());

  auto map = uv_map_from_qesh(m);
  ASSERT_TRUE(map);
  EXPECT_EQ(map->face_offsets, (std::vector<std::uint32_t>{0, 4, 8}));
  EXPECT_EQ(map->vertex_count, 6u);  // the two quads share their middle edge's UVs
  // Two separate quads would have 8 edges; the middle one is shared.
  EXPECT_EQ(map->edge_count, 7u);
  EXPECT_EQ(map->island_count, 1u);
  EXPECT_EQ(map->face_material, (std::vector<std::uint16_t>{0, 0}));
  EXPECT_EQ(map->edge_material, std::vector<std::uint16_t>(7, 0));

  // Material values: truncated toward zero, low 16 bits; NaN, infinities and missing values give 0.
  struct Case {
    qesh::AttributeValues values;
    std::vector<std::uint16_t> ids;
  };
  // The ids are not checked against the model's material list, which has a single entry. For
  // example -3.9 becomes -3, whose low 16 bits are 65533, and 65536 has only zeros there.
  const Case cases[] = {
      {qesh::F32Values{3.9f, -1.0f}, {3, 65535}},
      {qesh::F32Values{65536.0f, -3.9f}, {0, 65533}},
      {qesh::F32Values{kNaN, std::numeric_limits<float>::infinity()}, {0, 0}},
      {qesh::F32Values{1e30f, -1e30f}, {65535, 0}},  // saturating at the i64 limits
      {qesh::U32Values{7}, {7, 0}},                  // the second value is missing
  };
  for (const Case& c : cases) {
    // Inserting under an existing key replaces the attribute, so each case starts from its own
    // values.
    m.sideAttributes.insert("material", qesh_attribute("material", QeshTypeTag::Int, c.values));
    EXPECT_EQ(uv_map_from_qesh(m)->face_material, c.ids);
  }
}

TEST(UvMapFromQesh, ShortOrIntegerUvDataReadsByValue) {
  // One quad has 4 loops and so needs 8 UV components.
  qesh::QeshModel m = qesh_quad_grid(1, 1);
  // Six of eight values: the last loop's UV is (0, 0) and welds with the first loop's.
  m.loopAttributes.insert("UV", qesh_attribute("UV", QeshTypeTag::Uv16, qesh::F32Values{0, 0, 1, 0, 1, 1}));
  auto map = uv_map_from_qesh(m);
  ASSERT_TRUE(map);
  EXPECT_EQ(map->corner_uvs, (std::vector<float>{0, 0, 1, 0, 1, 1, 0, 0}));
  EXPECT_EQ(map->corner_vertex, (std::vector<std::uint32_t>{0, 1, 2, 0}));

  // The stored value type decides how the data is read, not the type tag: bytes are taken as plain
  // numbers, so 1 stays 1.0 and is not scaled by 255.
  m.loopAttributes.insert("UV", qesh_attribute("UV", QeshTypeTag::Uv16, qesh::U8Values{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(uv_map_from_qesh(m)->corner_uvs, (std::vector<float>{1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST(ReplaceUvAttribute, RefusalsLeaveTheModelAsItWas) {
  qesh::QeshModel m = qesh_quad_grid(1, 1);
  const qesh::QeshModel before = m;
  std::vector<float> good(8, 0.25f);
  struct Case {
    const char* what;
    std::vector<float> uvs;
    const char* message;
  };
  // The limit is 32767 / 4096, the largest signed 16-bit value with 12 fraction bits, so 8.0 is
  // one step too far. In the last case components 2 and 4 are both bad and the lower index is
  // reported.
  std::vector<Case> cases = {
      {"count", std::vector<float>(6, 0), "expected 8 UV components, got 6"},
      {"too large", {0, 0, 0, 0, 0, 8.0f, 0, 0}, "UV component 5 is 8, outside the +/-7.999755859375 the format holds"},
      {"NaN", {0, kNaN, 0, 0, 0, 0, 0, 0}, "UV component 1 is NaN, outside the +/-7.999755859375 the format holds"},
      {"infinite",
       {-std::numeric_limits<float>::infinity(), 0, 0, 0, 0, 0, 0, 0},
       "UV component 0 is -Infinity, outside the +/-7.999755859375 the format holds"},
      {"first failure",
       {0, 0, 9, 0, kNaN, 0, 0, 0},
       "UV component 2 is 9, outside the +/-7.999755859375 the format holds"},
  };
  for (const Case& c : cases) {
    auto r = replace_uv_attribute(m, c.uvs);
    ASSERT_FALSE(r) << c.what;
    EXPECT_EQ(r.error(), c.message) << c.what;
    EXPECT_EQ(m, before) << c.what;
  }

  qesh::QeshModel no_uv = m;
  no_uv.loopAttributes = {};
  // This attribute has the right number of values, but the lookup goes by the exact name "UV", so
  // it is not taken as a substitute.
  no_uv.loopAttributes.insert("UVMap", qesh_attribute("UVMap", QeshTypeTag::Vec2, qesh::F32Values(8, 0)));
  auto r = replace_uv_attribute(no_uv, good);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "this mesh has no UV attribute to replace");
}

TEST(ReplaceUvAttribute, ReplacesInPlaceUnroundedKeepingTheRest) {
  qesh::QeshModel m = qesh_quad_grid(1, 1);
  // A copy, not a reference, because the next line empties the container it comes from.
  const qesh::QeshAttribute uv = *m.loopAttributes.get("UV");
  m.loopAttributes = {};
  m.loopAttributes.insert("Color", qesh_attribute("Color", QeshTypeTag::ColorU8, qesh::U8Values(16, 9)));
  m.loopAttributes.insert("UV", uv);
  m.loopAttributes.insert("Custom", qesh_attribute("Custom", QeshTypeTag::Float, qesh::F32Values(4, 2)));
  const qesh::QeshModel before = m;

  // Both limits themselves are accepted.
  const std::vector<float> uvs = {-7.999755859375f, 7.999755859375f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f};
  auto r = replace_uv_attribute(m, uvs);
  ASSERT_TRUE(r) << r.error();
  // The edit goes into a returned model; the one passed in stays as it was.
  EXPECT_EQ(m, before);
  std::vector<std::string> keys;
  for (const auto& e : r->loopAttributes) keys.push_back(e.key);
  EXPECT_EQ(keys, (std::vector<std::string>{"Color", "UV", "Custom"}));
  const qesh::QeshAttribute& replaced = *r->loopAttributes.get("UV");
  EXPECT_EQ(replaced.typeTag, uv.typeTag);
  EXPECT_EQ(replaced.components, uv.components);
  // The values are kept exactly as given: 0.1 is no multiple of 1/4096 and would differ here if
  // replacing rounded it. Rounding comes with writing the file.
  EXPECT_EQ(std::get<qesh::F32Values>(replaced.values), uvs);
  EXPECT_EQ(*r->loopAttributes.get("Color"), *before.loopAttributes.get("Color"));
}

TEST(ReplaceUvAttribute, WrittenFilesHoldUvsRoundedToTwelveFractionBits) {
  const qesh::QeshModel m = qesh_quad_grid(50, 25);  // 5,000 loops
  // A fixed seed makes a failure repeatable.
  std::mt19937 rng(61);
  std::uniform_real_distribution<float> in_range(-7.999755859375f, 7.999755859375f);
  std::vector<float> uvs(2 * m.loopCount);
  for (float& x : uvs) x = in_range(rng);
  // Halves go toward positive infinity, not away from zero: 0.5 / 4096 becomes 1 / 4096, while
  // -0.5 / 4096 becomes 0.
  uvs[0] = 0.5f / 4096;  // halves go up
  uvs[1] = -0.5f / 4096;
  uvs[2] = -7.999755859375f;

  auto replaced = replace_uv_attribute(m, uvs);
  ASSERT_TRUE(replaced) << replaced.error();
  auto bytes = qesh::write_qesh(*replaced);
  ASSERT_TRUE(bytes) << bytes.error();
  auto read = qesh::read_qesh(*bytes);
  ASSERT_TRUE(read) << read.error();
  const auto& back = std::get<qesh::F32Values>(read->loopAttributes.get("UV")->values);
  ASSERT_EQ(back.size(), uvs.size());
  for (std::size_t i = 0; i < uvs.size(); ++i) {
    // The same rounding worked out in double. The result is a whole number of 4096ths of at most
    // 32767 in size, which a float holds exactly, so an exact comparison is right.
    const double expected = std::floor(double(uvs[i]) * 4096 + 0.5) / 4096;
    ASSERT_EQ(back[i], expected) << i << ": " << uvs[i];
  }
  // The edited map reads back from the file as the map of its rounded UVs.
  auto map = uv_map_from_qesh(*read);
  ASSERT_TRUE(map);
  EXPECT_EQ(map->corner_uvs, back);
}

}  // namespace
}  // namespace vantolin::core
