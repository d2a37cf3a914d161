// Float texts of the settings JSON forms and of the diagnostic text.
#include "vantolin-core/common/settings/float_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <utility>

namespace vantolin::core {
namespace {

struct FloatCase {
  double x;
  const char* json;
  const char* diagnostic;
};

// Both forms turn to an exponent at 1e16. Towards zero they part: the diagnostic form already does
// so at 1e-5, while the JSON form still writes 0.00001 and changes further down. The literal
// 9007199254740993 is 2^53 + 1, which a double cannot hold, so it is 9007199254740992 before any
// text is made.
TEST(SettingsFloatText, JsonAndDiagnosticForms) {
  const FloatCase cases[] = {
      {0.0, "0.0", "0.0"},
      {-0.0, "-0.0", "-0.0"},
      {256.0, "256.0", "256.0"},
      {45.0, "45.0", "45.0"},
      {0.5, "0.5", "0.5"},
      {0.002, "0.002", "0.002"},
      {-1.5, "-1.5", "-1.5"},
      {0.1, "0.1", "0.1"},
      {123.456, "123.456", "123.456"},
      {0.0001, "0.0001", "0.0001"},
      {0.00001, "0.00001", "1e-5"},
      {0.000015, "0.000015", "1.5e-5"},
      {2.5e-7, "2.5e-7", "2.5e-7"},
      {1e-7, "1e-7", "1e-7"},
      {1e15, "1000000000000000.0", "1000000000000000.0"},
      {1234567.0, "1234567.0", "1234567.0"},
      {1e16, "1e16", "1e16"},
      {1.5e16, "1.5e16", "1.5e16"},
      {1e21, "1e21", "1e21"},
      {1.5e300, "1.5e300", "1.5e300"},
      {5e-324, "5e-324", "5e-324"},
      {std::numeric_limits<double>::max(), "1.7976931348623157e308", "1.7976931348623157e308"},
      {9007199254740993.0, "9007199254740992.0", "9007199254740992.0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(json_float_text(c.x), c.json) << c.x;
    EXPECT_EQ(diagnostic_float_text(c.x), c.diagnostic) << c.x;
  }
}

TEST(SettingsFloatText, DiagnosticNonFinite) {
  EXPECT_EQ(diagnostic_float_text(std::nan("")), "NaN");
  EXPECT_EQ(diagnostic_float_text(INFINITY), "inf");
  EXPECT_EQ(diagnostic_float_text(-INFINITY), "-inf");
}

TEST(SettingsFloatText, PlainFormHasNoExponentAndNoForcedFraction) {
  const std::pair<double, const char*> cases[] = {
      {0.0, "0"},
      {-0.0, "-0"},
      {1.0, "1"},
      {256.0, "256"},
      {0.5, "0.5"},
      {6.5, "6.5"},
      {-1.5, "-1.5"},
      {1e-5, "0.00001"},
      {2.5e-7, "0.00000025"},
      {1e16, "10000000000000000"},
      {1.5e16, "15000000000000000"},
      {1e21, "1000000000000000000000"},
      {123.456, "123.456"},
      {std::nan(""), "NaN"},
      {INFINITY, "inf"},
      {-INFINITY, "-inf"},
  };
  for (const auto& [x, text] : cases) {
    EXPECT_EQ(plain_float_text(x), text) << x;
    // NaN never equals itself, so only finite values are read back. The comparison also takes -0.0
    // and 0.0 as equal, so the sign of zero is held by the text comparison above.
    if (std::isfinite(x)) {
      EXPECT_EQ(std::strtod(text, nullptr), x) << text;
    }
  }
}

TEST(SettingsFloatText, JsonTextReadsBackExactly) {
  // A spread of magnitudes and digit counts, each must read back to the same bits.
  double x = 1.0e-310;
  // 2000 steps of the square root of two multiply x by about 2^1000, which takes it from the
  // subnormal range up to roughly 1e-9.
  for (int i = 0; i < 2000; ++i) {
    x *= 1.4142135623730951;
    // The neighbour one step nearer zero differs from x in its last place, so a text with too few
    // digits would read back as the wrong one of the two.
    for (double v : {x, -x, std::nextafter(x, 0.0)}) {
      std::string text = json_float_text(v);
      EXPECT_EQ(std::strtod(text.c_str(), nullptr), v) << text;
    }
  }
}

}  // namespace
}  // namespace vantolin::core
