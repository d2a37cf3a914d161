// Tests of the panels' number texts and text readers, byte for byte.
#include "vantolin-ui/text/number_texts.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace vantolin::ui {
namespace {

// NaN is unequal to itself, so the tests check a NaN result through its text or std::isnan, never
// with EXPECT_EQ on the value.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(NumberTexts, SizesAndPercentChangesAreExactTexts) {
  struct Size {
    std::uint64_t bytes;
    const char* text;
  };
  // The unit is chosen from the byte count before rounding, so 1048575 stays in KB and rounds up
  // to 1024.0 KB. MB is the largest unit: 5368709120 / 1048576 gives 5120.00 MB. UINT64_MAX
  // becomes 2^64 as a double, hence the round 17592186044416.
  for (const Size& c :
       {Size{0, "\xE2\x80\x94"}, Size{1, "1 B"}, Size{1023, "1023 B"}, Size{1024, "1.0 KB"}, Size{1048575, "1024.0 KB"},
        Size{1048576, "1.00 MB"}, Size{5368709120, "5120.00 MB"}, Size{UINT64_MAX, "17592186044416.00 MB"}})
    EXPECT_EQ(format_size_or_dash(c.bytes), c.text) << c.bytes;

  struct Change {
    std::optional<double> before, after;
    const char* text;
  };
  // The change is (after - before) / before, so 1000 to 250 gives 75% with U+2212 as the minus
  // sign. Plus is kept for growth, even growth that rounds to 0, and equal values take the minus.
  // A missing or zero value on either side gives a dash, which also avoids dividing by zero.
  const Change changes[] = {
      {1000, 250,
       "\xE2\x88\x92"
       "75%"},
      {1000, 1500, "+50%"},
      {1000, 1000,
       "\xE2\x88\x92"
       "0%"},
      {1000, 1003, "+0%"},
      {8, 7,
       "\xE2\x88\x92"
       "13%"},  // p is exactly 12.5: toFixed takes the larger neighbour
      {1000, 0, "\xE2\x80\x94"},
      {0, 1000, "\xE2\x80\x94"},
      {std::nullopt, 1000, "\xE2\x80\x94"},
      {1000, std::nullopt, "\xE2\x80\x94"},
      {kNaN, 1000, "+NaN%"},  // not a number counts as non-zero
  };
  for (const Change& c : changes) EXPECT_EQ(format_percent_change(c.before, c.after), c.text);
}

TEST(NumberTexts, SignedPercentsAndReadOutsRoundHalvesUp) {
  struct Case {
    double x;
    const char* signed_text;
    const char* readout;
  };
  // Halves go towards plus infinity: 12.5 becomes 13 and -12.5 becomes -12. The signed text uses
  // U+2212, drops the sign when the rounded value is 0 and shows NaN as 0%, while the readout uses
  // the ASCII hyphen and keeps NaN visible.
  const Case cases[] = {
      {0.123, "+12%", "12%"},
      {0.125, "+13%", "13%"},
      {-0.125,
       "\xE2\x88\x92"
       "12%",
       "-12%"},
      {0.004, "0%", "0%"},
      {-0.004, "0%", "0%"},
      {0.456, "+46%", "46%"},
      {2, "+200%", "200%"},
      {-1,
       "\xE2\x88\x92"
       "100%",
       "-100%"},
      {kNaN, "0%", "NaN%"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(signed_percent_text(c.x), c.signed_text) << c.x;
    EXPECT_EQ(percent_readout(c.x), c.readout) << c.x;
  }
}

TEST(NumberTexts, RoundToStepLeavesNoBinaryNoise) {
  struct Case {
    double v, step, expected;
  };
  // Halves go away from zero here, unlike in the percent texts: -2.5 by 1 gives -3, and -0.125 by
  // 0.05 is -2.5 steps, so -0.15.
  const Case cases[] = {
      {7.6, 1, 8},           {0.456, 0.01, 0.46},     {0.125, 0.05, 0.15},
      {-0.125, 0.05, -0.15}, {0.504, 0.01, 0.5},      {0.333333, 0.01, 0.33},
      {0.0004, 0.001, 0.0},  {12.5, 0.0000001, 12.5}, {0.12345678, 0.0000001, 0.1234568},
      {1234.5, 1, 1235},     {-2.5, 1, -3},
  };
  for (const Case& c : cases) EXPECT_EQ(round_to_step(c.v, c.step), c.expected) << c.v << " by " << c.step;
  // Bit-exact: the multiplication's 0.5700000000000001 is gone.
  EXPECT_NE(std::round(0.5678 / 0.01) * 0.01, 0.57);
  // 0.5678 is 56.78 steps, which round to 57, and the result must be the very double that the
  // literal 0.57 gives.
  EXPECT_EQ(round_to_step(0.5678, 0.01), 0.57);
  EXPECT_TRUE(std::isnan(round_to_step(kNaN, 0.01)));
  EXPECT_EQ(round_to_step(kInf, 0.01), kInf);
}

TEST(NumberTexts, HexColoursReadWhatTheyCan) {
  using Rgb = std::array<std::uint8_t, 3>;
  struct Case {
    const char* text;
    Rgb rgb;
  };
  // White space and all leading # signs go first, then three pairs are read, and a pair that is
  // missing, short or unreadable becomes 255. "f80" gives f8 = 248, then a lone 0 and nothing, so
  // 255 twice. A plus sign is accepted within a pair ("+f" is 15), a minus is not, and digits
  // after the sixth are ignored.
  const Case cases[] = {
      {"#FF8000", {255, 128, 0}},
      {"  ##ff8000 ", {255, 128, 0}},
      {"f80", {248, 255, 255}},
      {"#12", {18, 255, 255}},
      {"#zz0000", {255, 0, 0}},
      {"", {255, 255, 255}},
      {"#", {255, 255, 255}},
      {"#1", {255, 255, 255}},
      {"+f+f+f", {15, 15, 15}},
      {"-f0000", {255, 0, 0}},
      {"#00ff00aa", {0, 255, 0}},
      {"\xC3\xA9"
       "0000",
       {255, 0, 0}},  // é is two bytes: the first pair is the whole letter
      {"0\xC3\xA9"
       "000",
       {255, 255, 0}},  // a pair ending inside é reads as 255, and so does the next
  };
  for (const Case& c : cases) EXPECT_EQ(parse_hex_colour(c.text), c.rgb) << c.text;
}

TEST(NumberTexts, CommaListsAreTrimmedAndDropEmptyPieces) {
  // Only the ends of a piece are trimmed, so "a b" further down keeps its inner space.
  EXPECT_EQ(split_comma_list("  #ff0000 ,, \t#00ff00 ,"), (std::vector<std::string>{"#ff0000", "#00ff00"}));
  EXPECT_TRUE(split_comma_list("").empty());
  EXPECT_TRUE(split_comma_list(" , ,").empty());
  EXPECT_EQ(split_comma_list("a b,\xE2\x80\x83"
                             "c"),
            (std::vector<std::string>{"a b", "c"}));  // em space trims
}

TEST(NumberTexts, PlainTextsAndTypedFloats) {
  // The text never switches to an exponent, at either end of the range, and a negative zero keeps
  // its sign.
  EXPECT_EQ(shortest_plain_text(0.0000001), "0.0000001");
  EXPECT_EQ(shortest_plain_text(1e21), "1000000000000000000000");
  EXPECT_EQ(shortest_plain_text(0.1), "0.1");
  EXPECT_EQ(shortest_plain_text(-0.0), "-0");
  EXPECT_EQ(shortest_plain_text(kNaN), "NaN");

  struct Case {
    const char* text;
    std::optional<double> value;
  };
  // Stricter than Number() in places: an empty text, a leading space and "0x10" give no value. A
  // number out of range is still a value, either infinity or 0.
  const Case cases[] = {
      {"250", 250},          {"+2.5", 2.5},        {"-.5", -0.5},         {"5.", 5},
      {"1e3", 1000},         {"1E-2", 0.01},       {"inf", kInf},         {"-Infinity", -kInf},
      {"1e999", kInf},       {"-1e999", -kInf},    {"1e-999", 0.0},       {"", std::nullopt},
      {"abc", std::nullopt}, {".", std::nullopt},  {"1e", std::nullopt},  {"0x10", std::nullopt},
      {"--1", std::nullopt}, {" 1", std::nullopt}, {"1,5", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_float_text(c.text), c.value) << c.text;
  // NaN needs its own check, because two optionals that both hold NaN compare unequal.
  ASSERT_TRUE(parse_float_text("NaN"));
  EXPECT_TRUE(std::isnan(*parse_float_text("NaN")));
}

}  // namespace
}  // namespace vantolin::ui
