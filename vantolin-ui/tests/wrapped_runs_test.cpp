// Tests of runs of text wrapped as one paragraph: where lines break, and what each line holds.
#include "vantolin-ui/wrapped_runs.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace vantolin::ui {
namespace {

// Each byte one unit wide; the lines written out with "|" between them.
std::string wrapped(const std::vector<std::string_view>& texts, float width) {
  const std::vector<PlacedRun> placed = wrap_runs(
      texts, [](std::size_t, std::string_view text) { return float(text.size()); }, width);
  std::string out;
  std::size_t line = 0;
  float x = 0;
  for (const PlacedRun& p : placed) {
    if (p.line != line) {
      EXPECT_EQ(p.line, line + 1) << "no empty line";
      out += "|";
      line = p.line;
      x = 0;
    }
    EXPECT_EQ(p.x, x) << "stretches follow on without a gap";
    const std::string_view piece = texts[p.run].substr(p.begin, p.end - p.begin);
    out += piece;
    x += float(piece.size());
    EXPECT_LE(x, width) << out;
  }
  return out;
}

TEST(WrapRuns, LinesBreakAtSpacesAcrossRuns) {
  const struct {
    const char* what;
    std::vector<std::string_view> runs;
    float width;
    std::string lines;
  } cases[] = {
      {"fits", {"Editing ", "rigged.glb", "'s textures"}, 40, "Editing rigged.glb's textures"},
      {"spaces at a break are left out", {"aaa bbb  ccc"}, 8, "aaa bbb|ccc"},
      {"a break between runs", {"aaa ", "bbb"}, 5, "aaa|bbb"},
      {"a word split over runs stays whole",
       {"Editing ", "rigged.glb", "'s textures"},
       14,
       "Editing|rigged.glb's|textures"},
      {"a word wider than a line is broken", {"ab ", "cdefghij"}, 3, "ab|cde|fgh|ij"},
      {"a character stays whole", {"\xC3\xA9\xC3\xA9\xC3\xA9"}, 3, "\xC3\xA9|\xC3\xA9|\xC3\xA9"},
      {"leading spaces stay", {"  a"}, 9, "  a"},
      {"empty runs", {"", "a", ""}, 9, "a"},
  };
  for (const auto& c : cases) EXPECT_EQ(wrapped(c.runs, c.width), c.lines) << c.what;
}

TEST(WrapRuns, StretchesOfOneRunOnALineAreOne) {
  const std::vector<std::string_view> runs{"one two ", "three", " four five"};
  const std::vector<PlacedRun> placed = wrap_runs(
      runs, [](std::size_t, std::string_view text) { return float(text.size()); }, 14);
  const std::vector<PlacedRun> expected{
      {0, 0, 0, 8, 0},   // "one two "
      {0, 1, 0, 5, 8},   // "three"
      {1, 2, 1, 10, 0},  // "four five", the space before it left at the break
  };
  EXPECT_EQ(placed, expected);
}

}  // namespace
}  // namespace vantolin::ui
