/*
 * Checks how start-up texts become a window size, an index, a number and a list of script
 * commands. Tables pair each input with its expected result, and the failure message carries the
 * input so that the failing row can be found. Text that does not parse gives an empty optional,
 * except for the window size, which falls back to 1440 x 900. Window sides then take two more
 * steps: window_extent turns a float into whole pixels, and fit_window_to_display cuts those to
 * the display.
 */
#include "vantolin-app/start_settings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace vantolin::app {
namespace {

TEST(StartSettings, WindowSize) {
  // One bad side discards both: "1920x" gives 1440 x 900, not 1920 x 900. Spaces around either
  // number are accepted, a capital X is not. Fractions and negative sides pass through unchanged
  // here, because limiting them is left to window_extent.
  const std::pair<std::optional<std::string_view>, WindowSize> cases[] = {
      {std::nullopt, {1440, 900}},
      {"1920x1080", {1920, 1080}},
      {" 1280 x 720 ", {1280, 720}},
      {"1920X1080", {1440, 900}},
      {"1920x", {1440, 900}},
      {"x1080", {1440, 900}},
      {"abc", {1440, 900}},
      {"800.5x600", {800.5f, 600}},
      {"1e3x-2", {1000, -2}},
      {"1280x800x3", {1440, 900}},
      {"\xff"
       "x1",
       {1440, 900}},
  };
  for (const auto& [text, size] : cases) EXPECT_EQ(parse_window_size(text), size) << text.value_or("(unset)");
}

TEST(StartSettings, WindowExtentStaysInRange) {
  // Converting NaN or a float beyond int's range to int is undefined in C++, so the limits 1 and
  // 32767 have to apply before the cast. The fraction does not round up: 800.5 gives 800.
  const std::pair<float, int> cases[] = {
      {1440.0f, 1440}, {800.5f, 800},     {1.0f, 1},         {0.5f, 1},      {-2.0f, 1},
      {1e10f, 32767},  {32767.0f, 32767}, {INFINITY, 32767}, {-INFINITY, 1}, {NAN, 1},
  };
  for (const auto& [side, pixels] : cases) EXPECT_EQ(window_extent(side), pixels) << side;
}

TEST(StartSettings, TheWindowFitsTheDisplay) {
  const WindowExtent screen{1920, 1080};
  // Each side is cut by itself, so the shape may change: 3000 x 500 on a 1920 x 1080 screen
  // becomes 1920 x 500. With no display, or one of size 0, the limit is 8192 a side.
  const struct {
    WindowExtent wanted;
    std::optional<WindowExtent> display;
    WindowExtent got;
  } cases[] = {
      {{1440, 900}, screen, {1440, 900}},
      {{1920, 1080}, screen, {1920, 1080}},
      {{32767, 32767}, screen, {1920, 1080}},
      {{window_extent(1e30f), window_extent(1e30f)}, screen, {1920, 1080}},
      {{3000, 500}, screen, {1920, 500}},
      {{640, 5000}, screen, {640, 1080}},
      {{1, 1}, screen, {1, 1}},
      {{0, -5}, screen, {1, 1}},
      {{32767, 300}, std::nullopt, {8192, 300}},
      {{32767, 32767}, WindowExtent{0, 0}, {8192, 8192}},  // a display that gives no size
      {{800, 600}, WindowExtent{640, 480}, {640, 480}},
  };
  for (const auto& c : cases) {
    const WindowExtent got = fit_window_to_display(c.wanted, c.display);
    EXPECT_EQ(got, c.got) << c.wanted.width << "x" << c.wanted.height;
    // A display of 0 x 0 has an area of 0, which the 8192 x 8192 fallback would exceed, so that
    // row skips the area check.
    if (c.display && c.display->width > 0) {
      EXPECT_LE(std::int64_t{got.width} * got.height, std::int64_t{c.display->width} * c.display->height);
    }
  }
}

TEST(StartSettings, IndexAndNumber) {
  EXPECT_EQ(parse_index("+3"), 3u);
  EXPECT_EQ(parse_index("0"), 0u);
  // This is 2^64 - 1, the largest index. The next number up is in the list below and must be
  // refused, not wrapped round to 0.
  EXPECT_EQ(parse_index("18446744073709551615"), 18446744073709551615ull);
  // Unlike the window size, an index may have no spaces around it.
  for (const char* bad : {"3 ", " 3", "-1", "", "+", "18446744073709551616", "1e3", "0x1"})
    EXPECT_FALSE(parse_index(bad).has_value()) << bad;

  EXPECT_EQ(parse_number("0.5"), 0.5);
  EXPECT_EQ(parse_number("-2e-3"), -0.002);
  EXPECT_EQ(parse_number("+7"), 7.0);
  EXPECT_EQ(parse_number("5."), 5.0);
  EXPECT_EQ(parse_number(".5"), 0.5);
  // A number too big for a double is still a number and becomes infinity, while the word "inf" is
  // refused in AnimationTexts.
  EXPECT_TRUE(std::isinf(*parse_number("1e999")));
  EXPECT_EQ(*parse_number("1e-999"), 0.0);
  for (const char* bad : {"0.5 ", " 1", "", ".", "1e", "abc", "1,5", "--1"})
    EXPECT_FALSE(parse_number(bad).has_value()) << bad;
}

// Past the float range, the size of the number decides, not the exponent's sign.
TEST(StartSettings, NumbersPastTheRangeRoundByTheirSize) {
  // With 400 zeros, "0.", the zeros and "1" make 10^-401, which is too small for a double and
  // gives 0. Adding e800 makes it 10^399, which is infinity. "1", the zeros and "e-1" also make
  // 10^399, despite the negative exponent.
  const std::string zeros(400, '0');
  const double inf = std::numeric_limits<double>::infinity();
  const std::pair<std::string, double> cases[] = {
      {"0." + zeros + "1", 0.0},        {"-0." + zeros + "1", -0.0},     {"1" + zeros + "e-1", inf},
      {"-1" + zeros + "e-1", -inf},     {"0." + zeros + "1e800", inf},   {"100e-330", 0.0},
      {"1e-99999999999999999999", 0.0}, {"1e99999999999999999999", inf},
  };
  for (const auto& [text, value] : cases) {
    const std::optional<double> got = parse_number(text);
    // Stops the test here, since the next lines dereference the optional.
    ASSERT_TRUE(got.has_value()) << text;
    EXPECT_EQ(*got, value) << text;
    // -0.0 == 0.0 holds, so the comparison above cannot see a lost minus sign.
    EXPECT_EQ(std::signbit(*got), std::signbit(value)) << text;
  }
  // 10^-51 fits a double but lies below the smallest float, so the side becomes 0 and the text
  // still counts as valid.
  EXPECT_EQ(parse_window_size("0." + std::string(50, '0') + "1x600"), (WindowSize{0, 600}));
}

// What VANTOLIN_ANIMATION (an index) and VANTOLIN_ANIM_DECIMATE (a number) take and refuse.
TEST(StartSettings, AnimationTexts) {
  const std::pair<const char*, std::optional<std::uint64_t>> indices[] = {{"+2", 2},
                                                                          {"0", 0},
                                                                          {"-1", std::nullopt},
                                                                          {"", std::nullopt},
                                                                          {"2x", std::nullopt},
                                                                          {"+", std::nullopt},
                                                                          {" 1", std::nullopt},
                                                                          {"++1", std::nullopt},
                                                                          {"99999999999999999999", std::nullopt}};
  for (const auto& [text, index] : indices) EXPECT_EQ(parse_index(text), index) << text;

  // The C library's strtod would accept "inf", "nan", the hexadecimal "0x1p3" and a leading space;
  // all of these must be refused here.
  const std::pair<const char*, std::optional<double>> numbers[] = {{"0.25", 0.25},
                                                                   {"-1e-1", -0.1},
                                                                   {"3.", 3},
                                                                   {".5", 0.5},
                                                                   {"abc", std::nullopt},
                                                                   {" 1", std::nullopt},
                                                                   {"1e", std::nullopt},
                                                                   {"inf", std::nullopt},
                                                                   {"nan", std::nullopt},
                                                                   {"0x1p3", std::nullopt},
                                                                   {"", std::nullopt}};
  for (const auto& [text, number] : numbers) EXPECT_EQ(parse_number(text), number) << text;
}

TEST(StartSettings, ScriptCommands) {
  // Spaces are trimmed at the ends of each command but kept inside it, as the three before "world"
  // show.
  EXPECT_EQ(split_script_commands("help help; nosuch.cmd; echo hello   world"),
            (std::vector<std::string>{"help help", "nosuch.cmd", "echo hello   world"}));
  // Blank pieces are dropped, so stray semicolons do not produce empty commands.
  EXPECT_TRUE(split_script_commands(" ; ;\t;").empty());
  // Quotes do not protect a ";".
  EXPECT_EQ(split_script_commands("echo \"a;b\""), (std::vector<std::string>{"echo \"a", "b\""}));
}

}  // namespace
}  // namespace vantolin::app
