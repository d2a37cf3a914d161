// Tests of palette colour texts and the JavaScript trim they rely on.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "vantolin-core/common/js_space.h"
#include "vantolin-core/image/quantize/palette_text.h"

namespace vantolin::core {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(ColourText, ReadAndNormalise) {
  // An empty `bytes` marks a text that must be refused by both functions; `normal` is then unused.
  struct Case {
    std::string text;
    std::optional<Bytes> bytes;  // nothing: not a colour text
    std::string normal;
  };
  // Six digits get an alpha of FF and eight are taken as they are; the hash is optional. The
  // literal before 123456 is split because a hex escape takes in all hex digits that follow it.
  const Case cases[] = {
      {" #A0b1C2 ", Bytes{0xA0, 0xB1, 0xC2, 0xFF}, "#a0b1c2ff"},
      {"a0b1c2d3", Bytes{0xA0, 0xB1, 0xC2, 0xD3}, "#a0b1c2d3"},
      {"\t#00000000\r\n", Bytes{0, 0, 0, 0}, "#00000000"},
      {"\xEF\xBB\xBF#ffffff\xE3\x80\x80", Bytes{255, 255, 255, 255}, "#ffffffff"},  // U+FEFF, U+3000
      {"\xC2\xA0"
       "123456",
       Bytes{0x12, 0x34, 0x56, 0xFF}, "#123456ff"},  // U+00A0
      {"\xC2\x85#123456", std::nullopt, ""},         // U+0085 is not white space
      {"#fff", std::nullopt, ""},
      {"##a0b1c2", std::nullopt, ""},
      {"#a0b1c2d", std::nullopt, ""},
      {"#g0b1c2", std::nullopt, ""},
      {"   ", std::nullopt, ""},
      {"#", std::nullopt, ""},
      {"", std::nullopt, ""},
      {"#a0 b1c2", std::nullopt, ""},
  };
  for (const Case& c : cases) {
    // The parser takes a list, so a single text is wrapped in a list of one.
    const std::vector<std::string> one = {c.text};
    const auto parsed = parse_hex_colors(one);
    const auto normal = normalize_hex_color(c.text);
    if (c.bytes) {
      // The result is dereferenced on the next line, so a failed parse has to end the test here.
      ASSERT_TRUE(parsed.ok()) << c.text;
      EXPECT_EQ(*parsed, *c.bytes) << c.text;
      EXPECT_EQ(normal, c.normal) << c.text;
    } else {
      ASSERT_FALSE(parsed.ok()) << c.text;
      EXPECT_EQ(parsed.error(), c.text);  // the text as given, untrimmed
      EXPECT_FALSE(normal.has_value()) << c.text;
    }
  }
}

TEST(ColourText, ListsStopAtTheFirstBadText) {
  const std::vector<std::string> empty;
  ASSERT_TRUE(parse_hex_colors(empty).ok());
  EXPECT_TRUE(parse_hex_colors(empty)->empty());
  // Two texts here are bad. The error names the third, the first bad one in list order, with its
  // spaces kept.
  const std::vector<std::string> list = {"#010203", "040506ff", " nope ", "#zzzzzz"};
  const auto parsed = parse_hex_colors(list);
  ASSERT_FALSE(parsed.ok());
  EXPECT_EQ(parsed.error(), " nope ");
  const std::vector<std::string> good = {"#010203", "040506aa"};
  // Four bytes per text, joined in list order, with 255 filled in where a text gives no alpha.
  EXPECT_EQ(*parse_hex_colors(good), (Bytes{1, 2, 3, 255, 4, 5, 6, 0xAA}));
}

TEST(ColourText, Format) {
  const Bytes palette = {0x0A, 0x1B, 0x2C, 0xFF, 0x0A, 0x1B, 0x2C, 0x80, 0, 0, 0, 0};
  // Alpha is written only when it is not 255, unlike the normalised form above, which spells it
  // out in all cases.
  EXPECT_EQ(format_palette_hex(palette, 0), "#0a1b2c");
  EXPECT_EQ(format_palette_hex(palette, 1), "#0a1b2c80");
  EXPECT_EQ(format_palette_hex(palette, 2), "#00000000");
}

TEST(JsTrim, WhiteSpaceSetAndMalformedText) {
  // Only the ends are trimmed; the space inside "x y" stays. The escapes are U+2028, U+2029,
  // U+202F, U+205F and U+1680.
  EXPECT_EQ(js_trim(" \t\n\v\f\r x y \xE2\x80\xA8\xE2\x80\xA9\xE2\x80\xAF\xE2\x81\x9F\xE1\x9A\x80"), "x y");
  // U+2000 and U+200A are the two ends of a run of space characters; U+200B comes right after it.
  EXPECT_EQ(js_trim("\xE2\x80\x80\xE2\x80\x8A"
                    "a"
                    "\xE2\x80\x8B"),
            "a\xE2\x80\x8B");  // U+200B is not space
  EXPECT_EQ(js_trim("   "), "");
  EXPECT_EQ(js_trim("\xC2"), "\xC2");  // a cut sequence stops the trim, never a crash
  // A lone continuation byte is not a space, but the real spaces on both sides of it still go.
  EXPECT_EQ(js_trim(" \x80 "), "\x80");
}

}  // namespace
}  // namespace vantolin::core
