// Quoting of texts in the diagnostic text of settings records.
#include "vantolin-core/common/settings/diagnostic_text.h"

#include <gtest/gtest.h>

namespace vantolin::core {
namespace {

// Control characters without a short escape are written as their code point in hex, even the
// two-byte U+0085. A byte that is not valid UTF-8 is written as a raw byte escape.
TEST(SettingsDiagnosticText, QuotesAndEscapes) {
  struct Case {
    // A std::string, because one case holds a zero byte, at which a plain C string would end.
    std::string text;
    const char* quoted;
  } cases[] = {
      {"", "\"\""},
      {"Hips", "\"Hips\""},
      {"a\"b\\c", "\"a\\\"b\\\\c\""},
      {"\t\r\n", "\"\\t\\r\\n\""},
      {std::string("a\0b", 3), "\"a\\0b\""},
      {"\x01\x1f\x7f", "\"\\u{1}\\u{1f}\\u{7f}\""},
      {"Knochen \xc3\xa4 \xe2\x86\x90", "\"Knochen \xc3\xa4 \xe2\x86\x90\""},
      {"\xc2\x85", "\"\\u{85}\""},
      {"\xff", "\"\\xff\""},
  };
  for (const auto& c : cases) EXPECT_EQ(diagnostic_string_text(c.text), c.quoted);
}

}  // namespace
}  // namespace vantolin::core
