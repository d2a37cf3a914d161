// Tests of the sprite sheet's JSON description: members, their order and presence, and quoting.
#include "vantolin-core/image/sheet/description.h"

#include <gtest/gtest.h>

namespace vantolin::core {
namespace {

// Compares description text with exact expected strings, so a change in key order, spacing or
// escaping fails a test. Sprites start from a builder that makes the source size equal to the
// placed rectangle, with no offset, angle or turn, and each case then alters single fields. A
// second builder wraps them in a sheet, which goes to the JSON writer. The quoting rules are
// tested directly and once more through the writer.
PlacedSprite upright(std::string name, std::uint32_t x, std::uint32_t y, std::uint32_t w, std::uint32_t h) {
  return {std::move(name), 0, 0, w, h, x, y, w, h, 0, false};
}

// Pixels, slots and left-out sprites keep their defaults; a case that needs them sets them
// afterwards.
PackedSheet sheet_of(std::vector<PlacedSprite> placed, std::uint32_t w, std::uint32_t h) {
  PackedSheet s;
  s.placed = std::move(placed);
  s.width = w;
  s.height = h;
  return s;
}

TEST(WriteSheetJson, MembersAppearOnlyWhenUsed) {
  PlacedSprite trimmed = upright("b", 10, 0, 6, 4);
  // One trimmed sprite is enough to give every sprite four numbers in "trim", offset then source
  // size: the plain 8 × 8 sprite before this one gets 0,0,8,8 and this one 2,0,9,5.
  trimmed.trim_x = 2;
  trimmed.source_width = 9;
  trimmed.source_height = 5;
  // Turned with offsets 0, 0 and a 20 × 30 rectangle from a 30 × 20 source: not trimmed.
  PlacedSprite turned = upright("t", 0, 0, 20, 30);
  turned.source_width = 30;
  turned.source_height = 20;
  turned.turned = true;
  PlacedSprite angled = upright("c", 1, 2, 3, 4);
  // "angle" holds pairs of index and value, and only for sprites that have an angle: as the third
  // sprite this gives 2,-12.
  angled.angle = -12;
  PlacedSprite size_only = upright("s", 0, 0, 5, 5);
  size_only.source_width = 6;  // trimmed by its size alone

  struct Case {
    const char* what;
    PackedSheet sheet;
    const char* json;
  };
  const Case cases[] = {
      {"nothing placed", sheet_of({}, 1, 1), R"({"image":"sheet.png","size":[1,1],"names":[],"rects":[]})"},
      {"one plain sprite", sheet_of({upright("hero", 0, 0, 10, 10)}, 10, 10),
       R"({"image":"sheet.png","size":[10,10],"names":["hero"],"rects":[0,0,10,10]})"},
      {"the second trimmed", sheet_of({upright("a", 0, 0, 8, 8), trimmed}, 16, 8),
       R"({"image":"sheet.png","size":[16,8],"names":["a","b"],"rects":[0,0,8,8,10,0,6,4],)"
       R"("trim":[0,0,8,8,2,0,9,5]})"},
      {"turned, untrimmed", sheet_of({upright("a", 20, 0, 2, 2), turned}, 22, 30),
       R"({"image":"sheet.png","size":[22,30],"names":["a","t"],"rects":[20,0,2,2,0,0,20,30],"rot":[1]})"},
      {"an angle on the third", sheet_of({upright("a", 0, 0, 1, 1), upright("b", 1, 0, 1, 1), angled}, 4, 6),
       R"({"image":"sheet.png","size":[4,6],"names":["a","b","c"],"rects":[0,0,1,1,1,0,1,1,1,2,3,4],)"
       R"("angle":[2,-12]})"},
      {"size alone trims", sheet_of({size_only}, 5, 5),
       R"({"image":"sheet.png","size":[5,5],"names":["s"],"rects":[0,0,5,5],"trim":[0,0,6,5]})"},
  };
  for (const Case& c : cases) EXPECT_EQ(write_sheet_json("sheet.png", c.sheet), c.json) << c.what;

  // All three at once, in key order; left-out sprites never appear.
  PackedSheet all = sheet_of({trimmed, turned, angled}, 40, 40);
  all.left_out.push_back({"gone", {}, 1, 1});
  // Four inputs, the second left out. "rot" and "angle" count placed sprites, not inputs, so the
  // angled sprite is 2 although it came in as input 3.
  all.slots = {{true, 0}, {false, 0}, {true, 1}, {true, 2}};
  EXPECT_EQ(write_sheet_json("s", all),
            R"({"image":"s","size":[40,40],"names":["b","t","c"],"rects":[10,0,6,4,0,0,20,30,1,2,3,4],)"
            R"("trim":[2,0,9,5,0,0,30,20,0,0,3,4],"rot":[1],"angle":[2,-12]})");
}

TEST(JsonQuote, EscapesOnlyQuotesBackslashesAndControls) {
  // Control characters, even newline, take the four-digit form, while 0x7f and "/" pass unchanged.
  // The nul case gives its length because the text would otherwise end at the zero byte.
  const std::pair<std::string, std::string> cases[] = {
      {"say \"hi\"\\now\tthen é", R"("say \"hi\"\\now\u0009then é")"},
      {std::string("nul\0x", 5), R"("nul\u0000x")"},
      {"\n\r\x1f\x7f/", "\"\\u000a\\u000d\\u001f\x7f/\""},
      {"雪 ✕ 🙂", "\"雪 ✕ 🙂\""},
      // Linux file names need not be UTF-8: each bad sequence becomes U+FFFD.
      {"caf\xe9.png", "\"caf\xef\xbf\xbd.png\""},
      {"\xc3", "\"\xef\xbf\xbd\""},
      {"a\xed\xa0\x80z", "\"a\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbdz\""},
  };
  for (const auto& [text, quoted] : cases) EXPECT_EQ(json_quote(text), quoted) << text;
  // The image name and the sprite names are both quoted this way: valid c3 a9 stays as it is, a
  // lone ff becomes U+FFFD.
  EXPECT_EQ(write_sheet_json("a\"b\\c\td\xc3\xa9.png", sheet_of({upright("\xff", 0, 0, 1, 1)}, 1, 1)),
            "{\"image\":\"a\\\"b\\\\c\\u0009d\xc3\xa9.png\",\"size\":[1,1],\"names\":[\"\xef\xbf\xbd\"],"
            "\"rects\":[0,0,1,1]}");
}

}  // namespace
}  // namespace vantolin::core
