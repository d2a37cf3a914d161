// JavaScript's readings of glTF values (Number(), truthiness, index values) against node.
#include "vantolin-core/model/anim/js_value.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>

#include "vantolin-core/common/json/json_reader.h"
#include "vantolin-core/tests/anim_fixture.h"

namespace vantolin::core {
namespace {

// One JSON value per line; JavaScript's Number(v ?? 7) and Boolean(v) of each.
const char* kValues[] = {
    R"("")",
    R"(" ")",
    R"("\t12\n")",
    R"("1e3")",
    R"(".5")",
    R"("5.")",
    R"("+5")",
    R"("-5")",
    R"("-0")",
    R"("1e400")",
    R"("-1e400")",
    R"("1e-400")",
    R"("-1e-400")",
    R"("Infinity")",
    R"("-Infinity")",
    R"("+Infinity")",
    R"("infinity")",
    R"("inf")",
    R"("NaN")",
    R"("nan")",
    R"("1_000")",
    R"("1e")",
    R"("e5")",
    R"(".")",
    R"("+")",
    R"("-")",
    R"("0.1")",
    R"("1,5")",
    R"("\u00a012\u2028")",
    R"("\u0085 1")",
    R"("\ufeff3\u3000")",
    R"("12abc")",
    R"("0012")",
    R"("00.5e+2")",
    R"("1E-2")",
    R"("9007199254740993")",
    R"("123456789012345678901234567890")",
    R"("4.9e-324")",
    R"("2.4703282292062328e-324")",
    R"("1.7976931348623158e308")",
    R"("1.7976931348623159e308")",
    R"("0.0000000000000000000000000000000000000000000000001e49")",
    R"("- 1")",
    R"("1 2")",
    R"("\u200b1")",
    "0",
    "-0",
    "1.5",
    "1e308",
    "true",
    "false",
    "null",
    R"("0")",
    R"("false")",
};

TEST(AnimJsValue, NumberAndTruthinessAsNodeReadsThem) {
  std::string input;
  // The values are JSON text, so a tab or newline inside a string is still a backslash escape and
  // each value stays on one line. The script drops the empty piece after the last newline.
  for (const char* v : kValues) input += std::string(v) + "\n";
  // Results are compared by their bits in hex, which keeps -0 (8000000000000000) apart from 0. NaN
  // is written as a word because its bit pattern is not fixed.
  const char* script = R"(
import fs from 'fs';
const lines = fs.readFileSync(process.argv[2], 'utf8').split('\n').filter(l => l.length);
for (const l of lines) {
  const v = JSON.parse(l);
  const n = new Float64Array([Number(v ?? 7)]);
  const bits = Buffer.from(n.buffer).readBigUInt64LE(0);
  console.log(Number.isNaN(n[0]) ? 'NaN' : bits.toString(16), Boolean(v) ? 1 : 0);
}
)";
  auto out = testing::run_node("anim_js_number", script, input);
  ASSERT_TRUE(out);
  const auto lines = testing::split_lines(*out);
  ASSERT_EQ(lines.size(), std::size(kValues));
  for (std::size_t i = 0; i < lines.size(); ++i) {
    auto parsed = parse_json(kValues[i]);
    ASSERT_TRUE(parsed.ok()) << kValues[i];
    const double n = json_number_or(&parsed->value, 7);
    char bits[32];
    // %llx prints lower-case digits without leading zeros, just as toString(16) does: 1.5 is
    // 3ff8000000000000 on both sides.
    std::snprintf(bits, sizeof bits, "%llx", static_cast<unsigned long long>(std::bit_cast<std::uint64_t>(n)));
    const std::string ours =
        (std::isnan(n) ? std::string("NaN") : std::string(bits)) + " " + (json_truthy(parsed->value) ? "1" : "0");
    EXPECT_EQ(ours, lines[i]) << kValues[i];
  }
  EXPECT_EQ(json_number_or(nullptr, 7), 7);
}

// These would not agree with node, where Number("0x10") is 16, Number([]) is 0 and Number([5]) is
// 5, so they are checked without it.
TEST(AnimJsValue, ArraysObjectsAndOtherLiteralsReadAsNaN) {
  // Literals JavaScript reads in other bases, and arrays and objects, count as NaN here.
  for (const char* text : {R"("0x10")", R"("0b1")", R"("0o7")", "[]", "[5]", "{}"}) {
    auto parsed = parse_json(text);
    EXPECT_TRUE(std::isnan(json_number_or(&parsed->value, 0))) << text;
  }
  auto list = parse_json(R"([1, "2", null, true, false, [3], "x", {}])");
  const std::vector<double> numbers = json_to_numbers(list->value);
  ASSERT_EQ(numbers.size(), 8u);
  // Inside a list null reads as 0, as Number(null) does; no default comes into play. The last
  // three entries are checked apart because NaN never compares equal.
  EXPECT_EQ(std::vector<double>(numbers.begin(), numbers.begin() + 5), (std::vector<double>{1, 2, 0, 1, 0}));
  EXPECT_TRUE(std::isnan(numbers[5]) && std::isnan(numbers[6]) && std::isnan(numbers[7]));
  // A value that is not an array gives an empty list; the text is not split at its comma.
  EXPECT_TRUE(json_to_numbers(JsonValue("1,2")).empty());
}

TEST(AnimJsValue, IndexValues) {
  // The bound is 2^53 - 1, the last integer before doubles start to merge neighbours: 2^53 + 1
  // would already read as 2^53. Negative zero counts as index 0.
  const std::pair<double, std::optional<std::uint64_t>> cases[] = {
      {0, 0},
      {-0.0, 0},
      {3, 3},
      {9007199254740991.0, 9007199254740991u},
      {9007199254740992.0, std::nullopt},
      {-1, std::nullopt},
      {1.5, std::nullopt},
      {std::nan(""), std::nullopt},
      {INFINITY, std::nullopt},
  };
  for (auto [x, expected] : cases) EXPECT_EQ(index_value(x), expected) << x;
  const JsonValue text("3");
  // A numeric string is no index, although json_number_or would read it as 3.
  EXPECT_EQ(json_index(&text), std::nullopt);
  EXPECT_EQ(json_index(nullptr), std::nullopt);
}

TEST(AnimJsValue, MaxAndMinAsMath) {
  EXPECT_TRUE(std::isnan(js_max(std::nan(""), 1)));
  EXPECT_TRUE(std::isnan(js_max(1, std::nan(""))));
  EXPECT_TRUE(std::isnan(js_min(std::nan(""), 1)));
  // The sign bit is tested because -0.0 == 0.0 holds. std::max(-0.0, 0.0) returns its first
  // argument, -0, and std::min(0.0, -0.0) returns +0, so the standard functions would fail these
  // checks.
  EXPECT_FALSE(std::signbit(js_max(-0.0, 0.0)));
  EXPECT_FALSE(std::signbit(js_max(0.0, -0.0)));
  EXPECT_TRUE(std::signbit(js_min(0.0, -0.0)));
  EXPECT_EQ(js_max(2, 3), 3);
  EXPECT_EQ(js_min(2, 3), 2);
}

}  // namespace
}  // namespace vantolin::core
