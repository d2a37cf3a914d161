/*
 * Checks how recipe values keep struct fields and when two values count as equal. A builder makes
 * a struct whose fields cover several kinds; the first test reads it back by position and by name,
 * and the second sets it and small hand-made values against near matches. Each call to the builder
 * gives a fresh value, so a test can change one without touching another.
 */
#include "vantolin-core/common/notation/recipe_value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vantolin::core {
namespace {

// The push order is part of the fixture: the tests expect six entries, with "size" at index 1 and
// "colors" at index 5.
RecipeValue sample_section() {
  RecipeValue s = RecipeValue::structure();
  s.push_entry("enabled", RecipeValue::boolean(true));
  s.push_entry("size", RecipeValue::float64(32.0));
  s.push_entry("method", RecipeValue::unit_variant("bayer"));
  s.push_entry("uvs", RecipeValue::newtype_variant("texels", RecipeValue::float64(0.25)));
  s.push_entry("normals", RecipeValue::struct_variant("rebuild", {{"crease", RecipeValue::float64(30.0)}}));
  s.push_entry("colors", RecipeValue::list({RecipeValue::string("#000000")}));
  return s;
}

TEST(RecipeValue, StructKeepsInsertionOrderAndFindsByName) {
  RecipeValue s = sample_section();
  ASSERT_EQ(s.entries().size(), 6u);
  EXPECT_EQ(s.entries()[0].name, "enabled");
  EXPECT_EQ(s.entries()[5].name, "colors");
  ASSERT_NE(s.find("method"), nullptr);
  EXPECT_EQ(s.find("method")->kind(), RecipeKind::UnitVariant);
  EXPECT_EQ(s.find("method")->text(), "bayer");
  EXPECT_EQ(s.find("uvs")->inner().as_float(), 0.25);
  EXPECT_EQ(s.find("normals")->find("crease")->as_float(), 30.0);
  EXPECT_EQ(s.find("missing"), nullptr);
}

TEST(RecipeValue, EqualityFollowsKindsAndOrder) {
  EXPECT_EQ(sample_section(), sample_section());
  // The two zeros differ in their sign bit, so equality has to compare numbers, not bytes.
  EXPECT_EQ(RecipeValue::float64(0.0), RecipeValue::float64(-0.0));
  double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_FALSE(RecipeValue::float64(nan) == RecipeValue::float64(nan));
  // No conversion between number kinds: a 1 held as signed, unsigned or float gives three
  // different values.
  EXPECT_FALSE(RecipeValue::signed_int(1) == RecipeValue::float64(1.0));
  EXPECT_FALSE(RecipeValue::signed_int(1) == RecipeValue::unsigned_int(1));
  EXPECT_FALSE(RecipeValue::list() == RecipeValue::tuple({}));
  EXPECT_FALSE(RecipeValue::unit() == RecipeValue::structure());
  EXPECT_FALSE(RecipeValue::unit_variant("a") == RecipeValue::string("a"));
  EXPECT_FALSE(RecipeValue::unit_variant("a") == RecipeValue::unit_variant("b"));

  // Same names and values, swapped order: field order counts.
  RecipeValue ab = RecipeValue::structure({{"a", RecipeValue::boolean(true)}, {"b", RecipeValue::boolean(false)}});
  RecipeValue ba = RecipeValue::structure({{"b", RecipeValue::boolean(false)}, {"a", RecipeValue::boolean(true)}});
  EXPECT_FALSE(ab == ba);

  RecipeValue changed = sample_section();
  // Index 1 is "size", so only 32.0 turning into 16.0 separates the two structs.
  changed.entries()[1].value = RecipeValue::float64(16.0);
  EXPECT_FALSE(changed == sample_section());

  RecipeValue m1 = RecipeValue::map({{RecipeValue::string("k"), RecipeValue::unsigned_int(1)}});
  RecipeValue m2 = RecipeValue::map({{RecipeValue::string("k"), RecipeValue::unsigned_int(2)}});
  EXPECT_FALSE(m1 == m2);
  EXPECT_FALSE(RecipeValue::some(RecipeValue::none()) == RecipeValue::none());
}

}  // namespace
}  // namespace vantolin::core
