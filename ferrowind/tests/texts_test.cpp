// Tests of the float and key-value texts that the packer and reader messages show.
#include <gtest/gtest.h>

#include <limits>

#include "ferrowind/detail/texts.h"
#include "ferrowind/tides.h"

namespace ferrowind {
namespace {

// Pins the exact text of floats and key values, the strictness of the UTF-8 check, and how number
// lists copy, move and compare. The text tests are tables of input and expected output, so a new
// form needs only a new row. Signed zeros, NaN and infinities appear throughout because their text
// and their equality follow different rules.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

TEST(FloatText, KeyValueNumbers) {
  // Digits are the fewest that identify the float, so 123456789 shows as 123456790.0. The rows fix
  // where exponents start: 1e16 and 1e-5 use one, 9.999999e15 and 0.0001 do not.
  const std::vector<std::pair<float, std::string>> table = {
      {1.0f, "1.0"},
      {0.5f, "0.5"},
      {-2.0f, "-2.0"},
      {0.1f, "0.1"},
      {0.0f, "0.0"},
      {-0.0f, "-0.0"},
      {123456789.0f, "123456790.0"},
      {0.0001f, "0.0001"},
      {1e16f, "1e16"},
      {-1e16f, "-1e16"},
      {1.5e17f, "1.5e17"},
      {9.999999e15f, "9999999000000000.0"},
      {1e-5f, "1e-5"},
      {1.25e-7f, "1.25e-7"},
      {3.4028235e38f, "3.4028235e38"},
      {1e-45f, "1e-45"},
      {kNaN, "NaN"},
      {kInf, "inf"},
      {-kInf, "-inf"},
  };
  for (const auto& [v, text] : table) EXPECT_EQ(detail::value_float_text(v), text);
}

TEST(FloatText, TimesAndRatesWithoutExponent) {
  const std::vector<std::pair<float, std::string>> table = {
      {0.5f, "0.5"},   {2.0f, "2"},         {0.0f, "0"},     {-0.0f, "-0"},        {-1.0f, "-1"},
      {-0.5f, "-0.5"}, {2184.5f, "2184.5"}, {0.1f, "0.1"},   {1e-7f, "0.0000001"}, {1e20f, "100000000000000000000"},
      {kNaN, "NaN"},   {kInf, "inf"},       {-kInf, "-inf"},
  };
  for (const auto& [v, text] : table) EXPECT_EQ(detail::plain_float_text(v), text);
}

TEST(KeyValueText, EachVariant) {
  // Valid UTF-8 passes through unless it is a control character, which is escaped by code point;
  // bytes that are not UTF-8 appear one by one as hex.
  const std::vector<std::pair<KeyValue, std::string>> table = {
      {Numbers{1.0f, kInf}, "Numbers([1.0, inf])"},
      {Numbers{}, "Numbers([])"},
      {Numbers{0.5f, -0.0f, kNaN, 1e-5f, 2.0f}, "Numbers([0.5, -0.0, NaN, 1e-5, 2.0])"},
      {Flag{true}, "Flag(true)"},
      {Flag{false}, "Flag(false)"},
      {Text{"walk"}, "Text(\"walk\")"},
      {Text{"a\"b\\c\n\r\t"}, R"(Text("a\"b\\c\n\r\t"))"},
      {Text{std::string("\0\x1b\x7f", 3)}, R"(Text("\0\u{1b}\u{7f}"))"},
      {Text{"caf\xC3\xA9 \xC2\x85"}, "Text(\"caf\xC3\xA9 \\u{85}\")"},
      {Text{"\xFF\xC3"}, R"(Text("\xFF\xC3"))"},
  };
  for (const auto& [value, text] : table) EXPECT_EQ(key_value_text(value), text);
}

TEST(Utf8, StrictForms) {
  EXPECT_TRUE(detail::is_utf8(""));
  EXPECT_TRUE(detail::is_utf8("plain \xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 \xF4\x8F\xBF\xBF"));
  // Covers stray continuation bytes, overlong forms, cut-off sequences, surrogates and code points
  // above U+10FFFF.
  for (std::string_view bad : {"\x80", "\xC0\xAF", "\xC3", "\xE0\x80\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80",
                               "\xF5\x80\x80\x80", "\xE2\x82", "\xFF"}) {
    EXPECT_FALSE(detail::is_utf8(bad)) << bad.size();
  }
}

TEST(NumbersList, InlineAndSpilledListsCopyAndCompare) {
  const Numbers small = {1, 2, 3};
  const Numbers large = {1, 2, 3, 4, 5, 6};
  Numbers copy = large;
  EXPECT_EQ(copy, large);
  copy = small;
  EXPECT_EQ(copy.size(), 3u);
  EXPECT_EQ(copy, small);
  copy = Numbers(large.view());
  Numbers moved = std::move(copy);
  EXPECT_EQ(moved, large);
  EXPECT_EQ(copy.size(), 0u);
  EXPECT_EQ((Numbers{0.0f}), (Numbers{-0.0f}));
  // Equality is that of floats, not of bytes: the two zeros match and NaN does not match even
  // itself.
  EXPECT_FALSE((Numbers{kNaN}) == (Numbers{kNaN}));
  EXPECT_FALSE((Numbers{1, 2}) == (Numbers{1, 2, 0}));
  moved = moved;  // self-assignment keeps the list
  EXPECT_EQ(moved, large);
}

}  // namespace
}  // namespace ferrowind
