// Tests of the drawn form of texts: cut past the byte limit, never inside a character.
#include "vantolin-ui/widgets/drawn_text.h"

#include <gtest/gtest.h>

#include "foundation/utf8.h"

namespace vantolin::ui {
namespace {

// The limit counts bytes and includes the three of the ellipsis, so a cut text keeps at most the
// limit minus 3. A character that starts before the cut but ends after it is dropped whole, which
// leaves the result shorter than the limit; one that ends exactly at the cut is kept.
TEST(DrawableText, CutsLongTextsAtACharacterBoundary) {
  const std::string ellipsis = "\xE2\x80\xA6";
  const std::size_t keep = kMaxDrawnTextBytes - ellipsis.size();
  const std::string check = "\xE2\x9C\x93";  // three bytes
  const struct {
    const char* what;
    std::string text;
    std::string drawn;
  } cases[] = {
      {"empty", "", ""},
      {"short", "Could not read a.png", "Could not read a.png"},
      {"exactly the limit", std::string(kMaxDrawnTextBytes, 'a'), std::string(kMaxDrawnTextBytes, 'a')},
      {"one past", std::string(kMaxDrawnTextBytes + 1, 'a'), std::string(keep, 'a') + ellipsis},
      {"a character across the cut", std::string(keep - 1, 'a') + check + "tail" + std::string(9000, 'z'),
       std::string(keep - 1, 'a') + ellipsis},
      {"a character ending at the cut", std::string(keep - 3, 'a') + check + std::string(9000, 'z'),
       std::string(keep - 3, 'a') + check + ellipsis},
  };
  for (const auto& c : cases) {
    const std::string drawn = drawable_text(c.text);
    EXPECT_EQ(drawn, c.drawn) << c.what;
    // Holds for the uncut texts too: one of exactly the limit passes through without an ellipsis.
    EXPECT_LE(drawn.size(), kMaxDrawnTextBytes) << c.what;
    EXPECT_TRUE(core::is_valid_utf8(drawn)) << c.what;
  }
}

}  // namespace
}  // namespace vantolin::ui
