// Tests of the JavaScript number texts and byte-size texts, against node where it can judge.
#include "foundation/number_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "foundation/tests/node_tool.h"

namespace vantolin::core {
namespace {

using testing::run_node;
using testing::split_lines;

// Checks the number texts against fixed tables and, for large samples, against node. Doubles
// travel to node as the 16 hex digits of their bits, one case to a line, so no decimal conversion
// can blur the input. Node's lines come back in the same order and are compared by position, which
// is why the counts are checked first.
std::string hex_bits(double x) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(std::bit_cast<std::uint64_t>(x)));
  return buf;
}

// A large sample: random bit patterns, subnormals, integers, short decimals, powers of ten.
std::vector<double> number_sample() {
  // The fixed seed gives the same sample on each run, so a mismatch can be reproduced.
  std::mt19937_64 rng(20261221);
  std::vector<double> xs = {0.0,
                            -0.0,
                            1e21,
                            1e20,
                            123.456,
                            0.000001,
                            1e-7,
                            1234567,
                            0.1,
                            -1.5,
                            1.5e300,
                            5e-324,
                            std::numeric_limits<double>::max(),
                            std::numeric_limits<double>::min(),
                            std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity(),
                            std::nan(""),
                            9007199254740992.0,
                            9007199254740993.0,
                            123456789012345680000.0,
                            0.1 + 0.2,
                            1.0 / 3,
                            2.0 / 3,
                            999999999999999900000.0,
                            4.35,
                            0.000001234,
                            1e-6 - 1e-22};
  // Any 64 bits are taken as they come, so NaNs may turn up among these too.
  for (int i = 0; i < 20000; ++i) xs.push_back(std::bit_cast<double>(rng()));
  // The mask clears the eleven exponent bits and keeps the sign and fraction, which leaves only
  // subnormals and zeros.
  for (int i = 0; i < 3000; ++i) xs.push_back(std::bit_cast<double>(rng() & 0x800FFFFFFFFFFFFFull));
  for (int i = 0; i < 3000; ++i) {
    // A shift of 0 to 63 bits spreads the values over all magnitudes, where plain 64-bit draws
    // would nearly all be huge.
    std::int64_t v = static_cast<std::int64_t>(rng() >> (rng() % 64));
    xs.push_back(static_cast<double>(i % 2 ? -v : v));
  }
  for (int i = 0; i < 6000; ++i) {
    double m = static_cast<double>(rng() % 100000);
    int p = static_cast<int>(rng() % 30) - 15;
    char text[64];
    // Builds texts such as "12345e-3", read as 12.345: at most five digits, with p from -15 to 14,
    // so plain and exponent layouts both occur.
    std::snprintf(text, sizeof text, "%.0fe%d", m, p);
    xs.push_back(std::strtod(text, nullptr));
  }
  // The range starts below the smallest subnormal and ends above the largest double, so the
  // outermost texts read as zeros and infinities. Between them it crosses both places where the
  // layout changes, near 1e-7 and 1e21.
  for (int p = -330; p <= 310; ++p) {
    char text[32];
    std::snprintf(text, sizeof text, "1e%d", p);
    xs.push_back(std::strtod(text, nullptr));
    std::snprintf(text, sizeof text, "-9.5e%d", p);
    xs.push_back(std::strtod(text, nullptr));
  }
  return xs;
}

TEST(JsNumberToString, MatchesNodeOnALargeSample) {
  std::vector<double> xs = number_sample();
  std::string input;
  for (double x : xs) input += hex_bits(x) + "\n";
  // The script stores each line as a big-endian 64-bit integer and reads the same bytes as a
  // double, which restores the exact value before String turns it into text.
  const char* script = R"(
import fs from 'fs';
const lines = fs.readFileSync(process.argv[2], 'utf8').split('\n').filter(Boolean);
const buf = Buffer.alloc(8);
const out = [];
for (const l of lines) { buf.writeBigUInt64BE(BigInt('0x' + l)); out.push(String(buf.readDoubleBE(0))); }
process.stdout.write(out.join('\n') + '\n');
)";
  auto output = run_node("js_number_to_string", script, input);
  // run_node has already reported the reason for a failure; stopping here keeps the empty optional
  // from being read.
  ASSERT_TRUE(output);
  auto expected = split_lines(*output);
  ASSERT_EQ(expected.size(), xs.size());
  int mismatches = 0;
  // Ten mismatches end the loop, so a general error does not flood the output with thousands of
  // lines.
  for (std::size_t i = 0; i < xs.size() && mismatches < 10; ++i) {
    std::string got = js_number_to_string(xs[i]);
    if (got != expected[i]) {
      ++mismatches;
      ADD_FAILURE() << "bits " << hex_bits(xs[i]) << ": got " << got << ", node " << expected[i];
    }
  }
}

TEST(JsNumberToString, LayoutThresholds) {
  struct Case {
    double x;
    const char* text;
  };
  // Neighbours on both sides of each switch: 1e20 is positional and 1e21 has an exponent, 0.000001
  // is positional and 1e-7 has one. 12e20 shows that the exponent follows the first digit, not the
  // way the number was written.
  const Case cases[] = {
      {1e21, "1e+21"},
      {1e20, "100000000000000000000"},
      {123.456, "123.456"},
      {0.000001, "0.000001"},
      {1e-7, "1e-7"},
      {1234567, "1234567"},
      {0.1, "0.1"},
      {-1.5, "-1.5"},
      {1.5e300, "1.5e+300"},
      {5e-324, "5e-324"},
      {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
      {-0.0, "0"},
      {0.0, "0"},
      {std::nan(""), "NaN"},
      {-std::nan(""), "NaN"},
      {INFINITY, "Infinity"},
      {-INFINITY, "-Infinity"},
      {1.25e-7, "1.25e-7"},
      {-0.0000015, "-0.0000015"},
      {1.5e21, "1.5e+21"},
      {12e20, "1.2e+21"},
  };
  for (const auto& c : cases) EXPECT_EQ(js_number_to_string(c.x), c.text) << hex_bits(c.x);
}

TEST(JsToFixed, EdgeCases) {
  struct Case {
    double x;
    std::uint32_t d;
    const char* text;
  };
  // 2.5 and 0.125 are exact in binary, so they are true ties and round away from zero. 1.005,
  // 9.995 and 1.45 are stored slightly below their decimal texts and round down. 9.5 and 99.5
  // carry into a new leading digit.
  const Case cases[] = {
      {0.5, 0, "1"},
      {2.5, 0, "3"},
      {-2.5, 0, "-3"},
      {0.125, 2, "0.13"},
      {1.005, 2, "1.00"},
      {9.995, 2, "9.99"},
      {99.5, 0, "100"},
      {-99.5, 0, "-100"},
      {9.5, 0, "10"},
      {-0.0001, 2, "-0.00"},
      {-0.0, 2, "-0.00"},
      {0.0, 0, "0"},
      {1e21, 2, "1000000000000000000000.00"},
      {1.45, 1, "1.4"},
      {INFINITY, 2, "inf"},
      {-INFINITY, 0, "-inf"},
      {std::nan(""), 3, "NaN"},
      {1.0, 3, "1.000"},
      {0.000001, 4, "0.0000"},
      {123.456, 1, "123.5"},
      {-1.5, 0, "-2"},
  };
  for (const auto& c : cases) EXPECT_EQ(js_to_fixed(c.x, c.d), c.text) << c.x << " " << c.d;
}

TEST(JsToFixed, LargeDecimalCountsStayBounded) {
  // The two extra characters are "0." before the decimals.
  EXPECT_EQ(js_to_fixed(0.5, kJsToFixedMaxDigits).size(), 2u + kJsToFixedMaxDigits);
  // A count above the limit must give the same length as the limit itself.
  EXPECT_EQ(js_to_fixed(0.5, 4000000000u).size(), 2u + kJsToFixedMaxDigits);
  // One sign, 309 integer digits, then the point with three decimals.
  EXPECT_EQ(js_to_fixed(-std::numeric_limits<double>::max(), 3).size(), 1u + 309u + 4u);
}

// Away from negative zero and 1e21, the algorithm is JavaScript's toFixed.
TEST(JsToFixed, MatchesNodeToFixedInItsRange) {
  std::mt19937_64 rng(7);
  std::vector<std::pair<double, std::uint32_t>> cases;
  for (int i = 0; i < 4000; ++i) {
    double m = static_cast<double>(rng() % 2000001) - 1000000;
    // Up to seven decimals in x meet zero to six asked for, so the cut often falls right at a
    // final 5.
    double x = m / std::pow(10.0, static_cast<double>(rng() % 8));  // many exact and near ties
    if (x == 0 && std::signbit(x)) continue;
    cases.push_back({x, static_cast<std::uint32_t>(rng() % 7)});
  }
  for (int i = 0; i < 4000; ++i) {
    double x = std::bit_cast<double>(rng());
    // Node's toFixed changes to exponent form from 1e21 on and words the infinities differently,
    // so neither can be compared.
    if (!std::isfinite(x) || std::fabs(x) >= 1e21 || x == 0) continue;
    cases.push_back({x, static_cast<std::uint32_t>(rng() % 21)});
  }
  for (int i = 0; i < 2000; ++i) {
    // A half divided by a power of two is exact in binary, so real ties occur here: 2.5 with no
    // decimals, or 1.25 with one. Odd rounds negate the value to check that ties move away from
    // zero on both sides.
    double x = (static_cast<double>(rng() % 4000) + 0.5) / static_cast<double>(1u << (rng() % 12));
    cases.push_back({i % 2 ? -x : x, static_cast<std::uint32_t>(rng() % 13)});
  }
  std::string input;
  for (auto [x, d] : cases) input += hex_bits(x) + " " + std::to_string(d) + "\n";
  const char* script = R"(
import fs from 'fs';
const lines = fs.readFileSync(process.argv[2], 'utf8').split('\n').filter(Boolean);
const buf = Buffer.alloc(8);
const out = [];
for (const l of lines) {
  const [h, d] = l.split(' ');
  buf.writeBigUInt64BE(BigInt('0x' + h));
  out.push(buf.readDoubleBE(0).toFixed(Number(d)));
}
process.stdout.write(out.join('\n') + '\n');
)";
  auto output = run_node("js_to_fixed", script, input);
  ASSERT_TRUE(output);
  auto expected = split_lines(*output);
  ASSERT_EQ(expected.size(), cases.size());
  int mismatches = 0;
  for (std::size_t i = 0; i < cases.size() && mismatches < 10; ++i) {
    std::string got = js_to_fixed(cases[i].first, cases[i].second);
    if (got != expected[i]) {
      ++mismatches;
      ADD_FAILURE() << hex_bits(cases[i].first) << " d=" << cases[i].second << ": got " << got << ", node "
                    << expected[i];
    }
  }
}

TEST(FormatThousands, GroupsOfThree) {
  EXPECT_EQ(format_thousands(0), "0");
  EXPECT_EQ(format_thousands(999), "999");
  EXPECT_EQ(format_thousands(1000), "1,000");
  EXPECT_EQ(format_thousands(123456), "123,456");
  EXPECT_EQ(format_thousands(1234567), "1,234,567");
  // The largest value has twenty digits, so its first group holds only two.
  EXPECT_EQ(format_thousands(std::numeric_limits<std::uint64_t>::max()), "18,446,744,073,709,551,615");
}

TEST(FormatByteSize, UnitsAndRounding) {
  struct Case {
    std::uint64_t n;
    const char* js;
    const char* grouped;
  };
  // The columns differ in grouping below 1024 and at ties: 1280 is exactly 1.25 KB and 1179648
  // exactly 1.125 MB. The largest count becomes 2^64 when converted to double, hence the round
  // 17592186044416.00 MB.
  const Case cases[] = {
      {0, "0 B", "0 B"},
      {1000, "1000 B", "1,000 B"},
      {1023, "1023 B", "1,023 B"},
      {1024, "1.0 KB", "1.0 KB"},
      {1280, "1.3 KB", "1.2 KB"},
      {1048575, "1024.0 KB", "1024.0 KB"},
      {1048576, "1.00 MB", "1.00 MB"},
      {1179648, "1.13 MB", "1.12 MB"},
      {std::numeric_limits<std::uint64_t>::max(), "17592186044416.00 MB", "17592186044416.00 MB"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(format_byte_size(c.n), c.js) << c.n;
    EXPECT_EQ(format_byte_size_grouped(c.n), c.grouped) << c.n;
  }
}

}  // namespace
}  // namespace vantolin::core
