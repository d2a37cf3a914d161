// Tests of Number() parsing against node, number lists and the unit colour triple.
#include "vantolin-ui/commands/registry/number.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "foundation/tests/scratch.h"

namespace vantolin::ui {
namespace {

// The bit patterns node's Number() gives for each text, as 16 hex digits each.
std::vector<std::string> node_number_bits(const std::vector<std::string>& texts, std::string& error) {
  // A folder of this process's own, never one fixed name that other runs would overwrite.
  const std::string dir = core::testing::scratch_dir("number-texts").string();
  // The texts travel in a JSON file and not on the command line, so control characters, quotes and
  // an embedded NUL reach Number() unchanged.
  const std::string input = dir + "/number_texts.json";
  const std::string script = dir + "/number_texts.js";
  // Each stream is a temporary that is destroyed at the end of its statement, so both files are
  // flushed and closed before node opens them.
  std::ofstream(input) << nlohmann::json(texts).dump();
  // The big-endian write puts the sign and exponent first, the digit order of bits_hex: 1 comes
  // out as 3ff0000000000000 on both sides.
  std::ofstream(script) << "const t = JSON.parse(require('fs').readFileSync(process.argv[2], 'utf8'));\n"
                           "const b = Buffer.alloc(8);\n"
                           "for (const s of t) { b.writeDoubleBE(Number(s)); console.log(b.toString('hex')); }\n";
  // The single quotes keep a folder with spaces as one argument to the shell that popen starts.
  FILE* pipe = popen(("node '" + script + "' '" + input + "'").c_str(), "r");
  // This catches only a failure to start the shell. When node itself is missing the shell still
  // starts, prints no results and exits with an error, which pclose reports below.
  if (pipe == nullptr) {
    error = "could not start node";
    return {};
  }
  std::vector<std::string> lines;
  // A result is 16 digits and a line end, so 64 bytes hold a whole line and each fgets call yields
  // one result.
  char buffer[64];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
    std::string line(buffer);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    lines.push_back(line);
  }
  // pclose waits for the child and returns its wait status, not the bare exit code, so on Linux an
  // exit code of 127 appears in the message as 32512.
  const int status = pclose(pipe);
  if (status != 0) error = "node failed (is node installed?), status " + std::to_string(status);
  return lines;
}

// Gives the bits as 16 digits with leading zeros, so 5e-324 becomes 0000000000000001. Comparing
// these texts tells -0 (8000000000000000) from 0, which == would not. The buffer holds the 16
// digits and the terminator.
std::string bits_hex(double x) {
  char out[17];
  std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(std::bit_cast<std::uint64_t>(x)));
  return out;
}

// Node is the reference here, so a new row needs no expected value, but the test fails where node
// cannot be run. Results are compared bit for bit, which also checks the sign of zero and the last
// bit of rounding.
TEST(ParseJsNumber, AgreesWithNodeOnATableOfTexts) {
  // Where a row is split into adjacent literals, the split ends a hex escape. Written as one
  // literal, "\xBF" followed by 7 would read the 7 as another digit of the escape.
  std::vector<std::string> texts = {
      "",
      " ",
      "\t\n\v\f\r",
      "0",
      "-0",
      "+0",
      "00",
      "007",
      "5.",
      ".5",
      ".",
      "+.5",
      "-.5",
      "5.e3",
      "1.e-2",
      "1e3",
      "1E3",
      "1e+3",
      "1e-3",
      "1e",
      "1e+",
      "e5",
      ".e5",
      "+-5",
      "-+5",
      "++5",
      "--5",
      "+",
      "-",
      "Infinity",
      "-Infinity",
      "+Infinity",
      "infinity",
      "INFINITY",
      "Inf",
      "inf",
      "NaN",
      "nan",
      "0x1F",
      "0X1f",
      "0xff",
      "0x",
      "0b",
      "0o",
      "0b101",
      "0B11",
      "0b102",
      "0o17",
      "0O777",
      "0o8",
      "-0x10",
      "+0x10",
      " 0x10 ",
      "00x1",
      "0x1.5",
      "0x-1",
      "0x 1",
      "12px",
      "1 2",
      "1,000",
      "1_000",
      "12",
      " 12 ",
      "\xC2\xA0"
      "12"
      "\xC2\xA0",
      "\xEF\xBB\xBF"
      "7",
      "\xE2\x80\xA8"
      "7"
      "\xE2\x80\xA9",
      "\xE3\x80\x80"
      "3",
      "\xC2\x85"
      "3",
      "\xE1\xA0\x8E"
      "3",
      "\xE2\x80\x8B"
      "3",
      "1.7976931348623157e308",
      "1.7976931348623158e308",
      "1.7976931348623159e308",
      "1e309",
      "-1e309",
      "2e-324",
      "3e-324",
      "5e-324",
      "2.4703282292062327e-324",
      "2.4703282292062328e-324",
      "1e-400",
      "-1e-400",
      "0e999999999999",
      "1e-99999999999999999999",
      "1e99999999999999999999",
      "0.000000000000000000000000000000000000000000001e-280",
      "100000000000000000000000000000000000000000000000000000000000000000000000000000000e230",
      "9007199254740993",
      "9007199254740995",
      "18014398509481985",
      "0.1",
      "0.30000000000000004",
      "123456789012345678901234567890",
      "2.2250738585072011e-308",
      "2.2250738585072014e-308",
      "4.9406564584124654e-324",
      "0x20000000000001",
      "0x20000000000003",
      "0x20000000000001000001",
      "0b100000000000000000000000000000000000000000000000000011",
      "0x1fffffffffffff",
      "0x" + std::string(256, 'f'),
      "0x" + std::string(255, 'f'),
      "0o" + std::string(400, '7'),
      "0x0000000000000000000000000000000000000000001",
      "0.0",
      "-0.0",
      "-.0e5",
      "1e0",
      "1e-0",
      "3.14159",
      "-273.15",
      "6.02214076e23",
      "1\0"
      "2",
  };
  // The explicit length of 3 keeps the NUL inside the string: the bytes are '1', NUL and '2'.
  // Built from a plain literal, the string would end at the NUL and test only "1".
  texts.push_back(std::string("1\0002", 3));
  // 400 nines are beyond the largest double with no exponent in the text, and the next row, 1
  // after 400 zeros (1e-401), is below the smallest one in the same way.
  texts.push_back(std::string(400, '9'));
  texts.push_back("0." + std::string(400, '0') + "1");

  std::string error;
  const std::vector<std::string> expected = node_number_bits(texts, error);
  // Both checks must stop the test, as the loop indexes expected by the position in texts and
  // would read past its end after a failed or short run.
  ASSERT_EQ(error, "");
  ASSERT_EQ(expected.size(), texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const double x = parse_js_number(texts[i]);
    // Every NaN is one NaN for Number(); node writes the canonical one.
    const std::string got = std::isnan(x) ? bits_hex(std::numeric_limits<double>::quiet_NaN()) : bits_hex(x);
    EXPECT_EQ(got, expected[i]) << "text: \"" << texts[i] << "\"";
  }
}

// These values are fixed in the test, so the main rules are still checked on a machine without
// node.
TEST(ParseJsNumber, EdgeCasesOfTheRules) {
  EXPECT_EQ(parse_js_number("5."), 5.0);
  EXPECT_EQ(parse_js_number(".5"), 0.5);
  EXPECT_TRUE(std::isnan(parse_js_number(".")));
  EXPECT_TRUE(std::isnan(parse_js_number("+-5")));
  EXPECT_TRUE(std::isnan(parse_js_number("0b102")));
  EXPECT_EQ(parse_js_number("0o17"), 15.0);
  EXPECT_TRUE(std::isnan(parse_js_number("1e")));
  EXPECT_TRUE(std::isnan(parse_js_number("infinity")));
  // signbit is needed because -0.0 == 0.0 holds, so EXPECT_EQ would accept either zero. The next
  // line shows that a negative text too small for a double keeps its sign as it becomes zero.
  EXPECT_TRUE(std::signbit(parse_js_number("-0")));
  EXPECT_TRUE(std::signbit(parse_js_number("-1e-400")));
  EXPECT_EQ(parse_js_number("1e400"), std::numeric_limits<double>::infinity());
}

// This check is narrower than Number(), which also reads "+1", "0x1", "1 " and "Infinity".
TEST(IsDecimalLiteral, AcceptsOnlyUnsignedDecimals) {
  // One digit on either side of the point is enough, so "5." and ".5" pass while a lone "." does
  // not. An exponent needs a digit of its own, which refuses "1e" and "1e+".
  for (const char* text : {"0", "5.", ".5", "1.5e3", "1E-3", "1e+3", "00.00"})
    EXPECT_TRUE(is_decimal_literal(text)) << text;
  for (const char* text : {"", ".", "+1", "-1", "1e", "1e+", "e1", "1.5.2", "0x1", "1 ", "Infinity"}) {
    EXPECT_FALSE(is_decimal_literal(text)) << text;
  }
}

TEST(SplitNumberList, SplitsAtCommasAndUnicodeSpaceSkippingEmptyPieces) {
  // Each call takes one piece off the front of rest. The pieces are 1, 2, 3 and x: the empty one
  // between the two commas is skipped, and U+0085 (the bytes C2 85) separates 3 from x although
  // Number() does not count it as white space.
  std::string_view rest = " 1, 2,,3\xC2\x85x ,";
  std::vector<double> values;
  while (auto value = split_number_list_next(rest)) values.push_back(*value);
  ASSERT_EQ(values.size(), 4u);
  EXPECT_EQ(values[0], 1.0);
  EXPECT_EQ(values[1], 2.0);
  EXPECT_EQ(values[2], 3.0);
  // A piece that is no number still takes its place in the list as NaN. Only the end of the text
  // gives no value, so the loop above does not stop at a bad piece.
  EXPECT_TRUE(std::isnan(values[3]));
  std::string_view empty = " , ";
  EXPECT_FALSE(split_number_list_next(empty));
}

// The error text is part of the contract: it names the option and quotes the faulty component as
// it was typed.
TEST(ParseUnitRgb, ReadsThreeComponentsOrNamesTheFault) {
  const auto rgb = parse_unit_rgb("1, 0.5, 0");
  ASSERT_TRUE(rgb.ok());
  EXPECT_EQ(*rgb, (std::array<double, 3>{1.0, 0.5, 0.0}));
  EXPECT_TRUE(parse_unit_rgb("+1,.5,0.").ok());

  struct Case {
    const char* text;
    const char* message;
  };
  // An empty middle piece counts here, so "1,,0" has three components and fails on the second,
  // where the number list above would skip it. "0x1" is refused although parse_js_number reads it.
  // "nan" and "-inf" pass as numbers and fail the range, and 1e999 is quoted as typed and not as
  // infinity.
  const Case cases[] = {
      {"1, 0.5", "--emissive takes 3 numbers separated by commas, 0\u20131 each"},
      {"1,2,3,4", "--emissive takes 3 numbers separated by commas, 0\u20131 each"},
      {"", "--emissive takes 3 numbers separated by commas, 0\u20131 each"},
      {"1, x, 0", "--emissive: \"x\" is not a number"},
      {"1,,0", "--emissive: \"\" is not a number"},
      {"0x1,0,0", "--emissive: \"0x1\" is not a number"},
      {"1, 2, 0", "--emissive: 2 is outside 0\u20131"},
      {"nan,0,0", "--emissive: nan is outside 0\u20131"},
      {"0,-inf,0", "--emissive: -inf is outside 0\u20131"},
      {"0,0,1e999", "--emissive: 1e999 is outside 0\u20131"},
  };
  for (const Case& c : cases) {
    const auto result = parse_unit_rgb(c.text);
    ASSERT_FALSE(result.ok()) << c.text;
    EXPECT_EQ(result.error(), c.message) << c.text;
  }
}

}  // namespace
}  // namespace vantolin::ui
