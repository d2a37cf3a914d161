/*
 * Pins the exact text the notation writer gives for trees built by hand, without involving the
 * reader. Two sample recipes are compared with the shared texts of recipe_samples.h, and smaller
 * trees then fix float forms, escapes, raw names and the line layout by nesting level. The nesting
 * limit is tested from both sides: 128 levels are written and 129 stop the program.
 */
#include "vantolin-core/common/notation/notation_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "vantolin-core/tests/recipe_samples.h"

namespace vantolin::core {
namespace {

using V = RecipeValue;

// Numbers such as 32.0 and 30.0 are built with float64 on purpose: an unsigned 32 would be written
// without the ".0" and no longer match the sample.
V texture_256_recipe() {
  V hubo = V::structure();
  hubo.push_entry("uvs", V::newtype_variant("texels", V::float64(0.25)));
  hubo.push_entry("normals", V::struct_variant("rebuild", {{"crease", V::float64(30.0)}}));
  V mesh = V::structure();
  mesh.push_entry("decimate", V::boolean(true));
  mesh.push_entry("ratio", V::float64(0.25));
  mesh.push_entry("hubo", hubo);
  V settings = V::structure();
  settings.push_entry("resize", V::structure({{"enabled", V::boolean(true)}}));
  settings.push_entry("palette", V::structure({{"size", V::float64(32.0)}}));
  settings.push_entry("dither", V::structure({{"method", V::unit_variant("bayer")}}));
  V recipe = V::structure();
  recipe.push_entry("name", V::string("Texture 256"));
  recipe.push_entry("mesh", mesh);
  recipe.push_entry("settings", settings);
  return recipe;
}

TEST(NotationWriter, WritesTheRecipeSample) {
  // The sample text ends with a newline, which the writer does not add itself.
  EXPECT_EQ(write_recipe_notation(texture_256_recipe()) + "\n", testing::kTexture256RecipeText);
}

TEST(NotationWriter, WritesTheProfilesFileSample) {
  EXPECT_EQ(write_recipe_notation(V::list({texture_256_recipe()})) + "\n", testing::kTexture256ProfilesText);
  EXPECT_EQ(write_recipe_notation(V::list()), "[]");
}

TEST(NotationWriter, FloatTexts) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Fixes where the exponent form starts: 0.0001 and 1e15 are written out, 1e-5 and 1e16 are not,
  // and 9999999999999998.0 is the last double below the upper switch. Whole values keep a ".0" so
  // that they read back as floats, and the digits are just enough to restore the same double,
  // hence 0.30000000000000004.
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {32.0, "32.0"},
      {0.35, "0.35"},
      {1e-5, "1e-5"},
      {0.0001, "0.0001"},
      {1e16, "1e16"},
      {1e15, "1000000000000000.0"},
      {-0.0, "-0.0"},
      {0.0, "0.0"},
      {1.0, "1.0"},
      {1234.5, "1234.5"},
      {1.5e-7, "1.5e-7"},
      {-2.5e20, "-2.5e20"},
      {0.1 + 0.2, "0.30000000000000004"},
      {9999999999999998.0, "9999999999999998.0"},
      {0.00012, "0.00012"},
      {5e-324, "5e-324"},
      {1.7976931348623157e308, "1.7976931348623157e308"},
      {inf, "inf"},
      {-inf, "-inf"},
      {nan, "NaN"},
      {std::copysign(nan, -1.0), "-NaN"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(write_recipe_notation(V::float64(c.value)), c.text) << c.text;
  }
}

TEST(NotationWriter, ScalarsAndInlineForms) {
  EXPECT_EQ(write_recipe_notation(V::boolean(false)), "false");
  EXPECT_EQ(write_recipe_notation(V::signed_int(-42)), "-42");
  // The smallest value comes from numeric_limits because its digits without the minus sign do not
  // fit a signed 64-bit literal.
  EXPECT_EQ(write_recipe_notation(V::signed_int(std::numeric_limits<std::int64_t>::min())), "-9223372036854775808");
  EXPECT_EQ(write_recipe_notation(V::unsigned_int(18446744073709551615u)), "18446744073709551615");
  EXPECT_EQ(write_recipe_notation(V::unit()), "()");
  EXPECT_EQ(write_recipe_notation(V::none()), "None");
  EXPECT_EQ(write_recipe_notation(V::some(V::unsigned_int(3))), "Some(3)");
  EXPECT_EQ(write_recipe_notation(V::tuple({V::unsigned_int(1), V::string("a")})), "(1, \"a\")");
  EXPECT_EQ(write_recipe_notation(V::tuple_variant("pair", {V::boolean(true), V::none()})), "pair(true, None)");
  EXPECT_EQ(write_recipe_notation(V::unit_variant("medianCut")), "medianCut");
  // Reserved words and names that are not identifiers take the raw prefix.
  EXPECT_EQ(write_recipe_notation(V::unit_variant("None")), "r#None");
  EXPECT_EQ(write_recipe_notation(V::unit_variant("a-b.c+d")), "r#a-b.c+d");
  EXPECT_EQ(write_recipe_notation(V::unit_variant("_x")), "_x");
  // Letters outside ASCII count as identifier characters, so no raw prefix is added.
  EXPECT_EQ(write_recipe_notation(V::unit_variant("größe")), "größe");
}

TEST(NotationWriter, StringEscapes) {
  const struct {
    // A std::string, since one case holds a NUL character: it is built with an explicit length,
    // where a plain C string would end at once.
    std::string text;
    const char* written;
  } cases[] = {
      {"a\tb\nc\"d'e\\f", R"("a\tb\nc\"d\'e\\f")"},
      {std::string("\0\r", 2), R"("\0\r")"},
      {"\u00a0", R"("\u{a0}")"},                         // no-break space
      {"e\u0301", R"("e\u{301}")"},                      // combining acute accent
      {"\u2014\u00d7\u00e9", "\"\u2014\u00d7\u00e9\""},  // stay as they are
      {"\x01\x7f\u0085", R"("\u{1}\u{7f}\u{85}")"},
      {"\u200b\u2028\ue000\U0001F600", "\"\\u{200b}\\u{2028}\\u{e000}\U0001F600\""},
      {"\U000e0001", R"("\u{e0001}")"},  // a format character
      {"\U0003fffe", R"("\u{3fffe}")"},  // unassigned
      {"a b", R"("a b")"},
  };
  for (const auto& c : cases) {
    // The trace prints the written form because the raw text may hold control characters.
    EXPECT_EQ(write_recipe_notation(V::string(c.text)), c.written) << c.written;
  }
}

TEST(NotationWriter, LayoutOfLevels) {
  EXPECT_EQ(write_recipe_notation(V::structure({{"colors", V::list()}})), "(\n    colors: [],\n)");
  // An empty struct is "()" at every level.
  V empty = V::structure();
  EXPECT_EQ(write_recipe_notation(empty), "()");
  EXPECT_EQ(write_recipe_notation(V::structure({{"a", empty}})), "(\n    a: (),\n)");
  EXPECT_EQ(write_recipe_notation(V::structure({{"a", V::structure({{"b", empty}})}})),
            "(\n    a: (\n        b: (),\n    ),\n)");
  // Level 4 stays on one line.
  V colors = V::list({V::string("#000000"), V::string("#ffffff")});
  V palette = V::structure({{"fixedColors", colors}});
  V tree = V::list({V::structure({{"settings", V::structure({{"palette", palette}})}})});
  // The list and the struct in it put each element on its own line with a trailing comma. The
  // settings struct, the third container from the outside, is already inline and has no trailing
  // comma.
  EXPECT_EQ(write_recipe_notation(tree),
            "[\n    (\n        settings: (palette: (fixedColors: [\"#000000\", \"#ffffff\"])),\n"
            "    ),\n]");
  // Maps are laid out like structs; tuples and options do not raise the level.
  V map = V::map({{V::string("k"), V::unsigned_int(1)}, {V::unsigned_int(2), V::boolean(true)}});
  EXPECT_EQ(write_recipe_notation(map), "{\n    \"k\": 1,\n    2: true,\n}");
  EXPECT_EQ(write_recipe_notation(V::some(V::tuple({V::structure({{"a", V::list()}})}))), "Some(((\n    a: [],\n)))");
  EXPECT_EQ(write_recipe_notation(V::structure({{"n", V::struct_variant("rebuild", {{"crease", V::float64(45.0)}})}})),
            "(\n    n: rebuild(\n        crease: 45.0,\n    ),\n)");
}

TEST(NotationWriterDeathTest, InternalFaultsStopTheProgram) {
  // The threadsafe style runs the test binary anew for the child process instead of continuing
  // from a bare fork.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(write_recipe_notation(V::unit_variant("")), "a recipe writes");
  // A field name with a space is refused, unlike a-b.c+d above, which the raw prefix can carry.
  EXPECT_DEATH(write_recipe_notation(V::structure({{"a b", V::unit()}})), "a recipe writes");
  V deep = V::list();
  // The innermost empty list counts as a level, so 128 wraps make 129 levels, one too many.
  for (int i = 0; i < 128; ++i) deep = V::list({deep});
  EXPECT_DEATH(write_recipe_notation(deep), "a recipe writes");
}

TEST(NotationWriter, WritesNestingUpToTheLimit) {
  V deep = V::list();
  // 127 wraps around the empty list make exactly 128 levels, the depth the reader also accepts.
  for (int i = 0; i < 127; ++i) deep = V::list({deep});
  std::string text = write_recipe_notation(deep);
  // The two outermost lists are broken over lines; the other 126 stay inline.
  EXPECT_EQ(text, "[\n    [\n        " + std::string(126, '[') + std::string(126, ']') + ",\n    ],\n]");
}

}  // namespace
}  // namespace vantolin::core
