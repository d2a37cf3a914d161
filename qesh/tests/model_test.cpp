// The QESH model in memory: attribute maps, values by flat index, loop corners.
#include "qesh/model.h"

#include <gtest/gtest.h>

#include <string>

namespace qesh {
namespace {

// Tests the in-memory model without any file: attributes come from a helper that derives the
// component count from the tag, and small meshes are written out by hand. The map tests cover
// order, replacement, lookup and independent copies. The others pin how values are read and
// compared, how a loop finds its corner, and what a default model contains.
QeshAttribute attribute(std::string name, std::uint32_t tag, AttributeValues values) {
  return QeshAttribute{
      .name = std::move(name), .typeTag = tag, .components = tag_components(tag), .values = std::move(values)};
}

// Lists the keys in iteration order, which the tests below compare with the order of insertion.
std::vector<std::string> keys(const AttributeMap& map) {
  std::vector<std::string> out;
  for (const auto& entry : map) out.push_back(entry.key);
  return out;
}

TEST(AttributeMap, InsertReplacesInPlaceOrAppends) {
  AttributeMap map;
  // insert returns the attribute it replaced, so an empty result means the key was new.
  EXPECT_FALSE(map.insert("UV", attribute("UV", 9, F32Values{0, 0})));
  EXPECT_FALSE(map.insert("Color", attribute("Color", 10, U8Values{1, 2, 3, 4})));
  EXPECT_FALSE(map.insert("Custom Normal", attribute("Custom Normal", 11, F32Values{0, 0, 1})));

  // Replacing hands back the old values and leaves the key in its place: Color stays second
  // instead of moving to the end.
  const auto old = map.insert("Color", attribute("Color", 10, U8Values{9, 9, 9, 9}));
  ASSERT_TRUE(old);
  EXPECT_EQ(std::get<U8Values>(old->values), (U8Values{1, 2, 3, 4}));
  EXPECT_EQ(keys(map), (std::vector<std::string>{"UV", "Color", "Custom Normal"}));
  EXPECT_EQ(std::get<U8Values>(map.get("Color")->values), (U8Values{9, 9, 9, 9}));

  // Keys are exact bytes: no case folding, no trimming.
  EXPECT_TRUE(map.contains("UV"));
  EXPECT_FALSE(map.contains("uv"));
  EXPECT_FALSE(map.contains("UV "));
  EXPECT_EQ(map.get("color"), nullptr);
}

// Past a handful of entries the map answers from its hash index; copies must keep their own.
TEST(AttributeMap, LargeMapsAndTheirCopiesFindEveryKey) {
  AttributeMap map;
  for (int i = 0; i < 500; ++i) map.insert("a" + std::to_string(i), attribute("a" + std::to_string(i), 1, U32Values{}));
  AttributeMap copy = map;
  // Changes the copy only: one key replaced, one added. The checks below would fail if the copy
  // still used the first map's entries or index.
  copy.insert("a7", attribute("a7", 2, U32Values{7}));
  copy.insert("extra", attribute("extra", 3, F32Values{}));
  for (int i = 0; i < 500; ++i) {
    const std::string key = "a" + std::to_string(i);
    ASSERT_TRUE(map.contains(key)) << key;
    ASSERT_EQ(map.get(key)->name, key);
    ASSERT_EQ(copy.get(key)->name, key);
  }
  EXPECT_EQ(map.size(), 500u);
  EXPECT_EQ(copy.size(), 501u);
  EXPECT_EQ(map.get("a7")->typeTag, 1u);
  EXPECT_EQ(copy.get("a7")->typeTag, 2u);
  EXPECT_FALSE(map.contains("extra"));
  EXPECT_EQ(copy.entries().back().key, "extra");
  EXPECT_EQ(copy.entries()[7].key, "a7");
}

// The index runs over single numbers, not elements: index 3 of a four-component colour is the last
// component of its first element. One past the end gives no value. A double holds each u32
// exactly, so 4294967295 survives.
TEST(QeshAttribute, ValueAtReadsEveryStorageAsDouble) {
  const auto u32 = attribute("n", 2, U32Values{0, 4294967295u});
  EXPECT_EQ(u32.value_at(1), 4294967295.0);
  EXPECT_EQ(u32.value_at(2), std::nullopt);
  const auto f32 = attribute("f", 3, F32Values{-1.5f});
  EXPECT_EQ(f32.value_at(0), -1.5);
  EXPECT_EQ(f32.value_at(1), std::nullopt);
  const auto u8 = attribute("c", 10, U8Values{255, 0, 7, 1});
  EXPECT_EQ(u8.value_at(0), 255.0);
  EXPECT_EQ(u8.value_at(3), 1.0);
  EXPECT_EQ(u8.value_at(4), std::nullopt);
}

// Equal NaN bits count as equal, while 0.0 and -0.0 differ, the reverse of float comparison. The
// kind of storage counts too: 1 as f32 is not 1 as u32.
TEST(QeshAttribute, EqualityIsByTheBitsOfFloatValues) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(attribute("f", 3, F32Values{nan}), attribute("f", 3, F32Values{nan}));
  EXPECT_NE(attribute("f", 3, F32Values{0.0f}), attribute("f", 3, F32Values{-0.0f}));
  EXPECT_NE(attribute("f", 3, F32Values{1}), attribute("f", 3, U32Values{1}));
}

TEST(LoopCorner, EachLoopSitsWhereItsEdgeMeetsThePreviousOne) {
  QeshModel m;
  m.edges = {0, 1, 1, 2, 0, 2, 2, 3, 0, 3};
  m.sideKinds = {3, 4};
  m.sideEdgeOffsets = {0, 3, 7};
  m.sideEdges = {0, 1, 2, 0, 1, 3, 4};
  // Loop 0 has no edge before it and wraps to the last one of its side: edges (0,1) and (0,2) meet
  // at corner 0. In side 1 the wrap pairs (0,1) with (0,3).
  EXPECT_EQ(loop_corner(m, 0, 0), 0u);
  EXPECT_EQ(loop_corner(m, 0, 1), 1u);
  EXPECT_EQ(loop_corner(m, 0, 2), 2u);
  EXPECT_EQ(loop_corner(m, 1, 0), 0u);
  EXPECT_EQ(loop_corner(m, 1, 1), 1u);
  EXPECT_EQ(loop_corner(m, 1, 2), 2u);
  EXPECT_EQ(loop_corner(m, 1, 3), 3u);
  // Side 1 has four loops, numbered 0 to 3, and the model has two sides, so an index past either
  // end gives no corner.
  EXPECT_EQ(loop_corner(m, 1, 4), std::nullopt);
  EXPECT_EQ(loop_corner(m, 2, 0), std::nullopt);
  // Edges (0,1) and (2,3) next to each other share no corner.
  m.sideEdges = {0, 1, 2, 0, 3, 1, 4};
  EXPECT_EQ(loop_corner(m, 1, 1), std::nullopt);
}

TEST(QeshModel, AModelWithoutSkeletonHasNoBonesAnimationOrCornerAttributes) {
  const QeshModel m;
  EXPECT_EQ(m.boneCount, 0u);
  EXPECT_FALSE(m.skeleton);
  EXPECT_FALSE(m.animation);
  EXPECT_TRUE(m.clips.empty());
  EXPECT_TRUE(m.cornerAttributes.empty());
  // The offsets start with a single 0 even without sides, so they are one longer than the side
  // list and their last entry is the loop count.
  EXPECT_EQ(m.sideEdgeOffsets, std::vector<std::uint32_t>{0});
}

}  // namespace
}  // namespace qesh
