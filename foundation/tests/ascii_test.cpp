// Tests of the ASCII case, white space and hex digit helpers at the edges of their ranges.
#include "foundation/ascii.h"

#include <gtest/gtest.h>

namespace vantolin::core {
namespace {

TEST(Ascii, HexDigitsAtTheEdgesOfTheirRanges) {
  const struct {
    char c;
    int value;
  } cases[] = {{'0', 0},  {'9', 9},  {'a', 10}, {'f', 15}, {'A', 10}, {'F', 15}, {'/', -1},
               {':', -1}, {'`', -1}, {'g', -1}, {'@', -1}, {'G', -1}, {' ', -1}, {'\xC3', -1}};
  for (const auto& c : cases) EXPECT_EQ(hex_digit_value(c.c), c.value) << int(c.c);
  for (unsigned v = 0; v < 16; ++v) EXPECT_EQ(hex_digit_value(hex_digit(v)), int(v));
  EXPECT_EQ(hex_digit(0x1F), 'f');  // only the low four bits count
}

TEST(Ascii, LowerCaseTouchesOnlyAsciiCapitals) {
  EXPECT_EQ(ascii_lower("AZaz@[`{09"), "azaz@[`{09");
  // UTF-8 bytes pass unchanged: "ÄÖ" stays as it is.
  EXPECT_EQ(ascii_lower("\xC3\x84\xC3\x96X"), "\xC3\x84\xC3\x96x");
}

TEST(Ascii, TrimTakesOnlyAsciiWhiteSpaceFromBothEnds) {
  EXPECT_EQ(trim_ascii(" \t\n\r\f\v a b \v\f\r\n\t "), "a b");
  EXPECT_EQ(trim_ascii("   "), "");
  EXPECT_EQ(trim_ascii(""), "");
  // A no-break space (U+00A0) is not ASCII white space.
  EXPECT_EQ(trim_ascii("\xC2\xA0x "), "\xC2\xA0x");
}

}  // namespace
}  // namespace vantolin::core
