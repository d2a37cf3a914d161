// Tests of the white-space sets and lower-casing of command text.
#include "vantolin-ui/text/text.h"

#include <gtest/gtest.h>

namespace vantolin::ui {
namespace {

TEST(CommandText, TheTwoWhiteSpaceSetsDifferInU0085AndUFEFF) {
  EXPECT_EQ(trim_js_space("\xEF\xBB\xBF a \xE2\x80\xA9"), "a");
  EXPECT_EQ(trim_unicode_space("\xEF\xBB\xBF a \xE2\x80\xA9"), "\xEF\xBB\xBF a");
  EXPECT_EQ(trim_js_space("\xC2\x85"
                          "a\xC2\x85"),
            "\xC2\x85"
            "a\xC2\x85");
  EXPECT_EQ(trim_unicode_space("\xC2\x85"
                               "a\xC2\x85"),
            "a");
  EXPECT_EQ(trim_unicode_space_start("\t a b "), "a b ");
  EXPECT_EQ(trim_js_space(" \t\n\v\f\r\xC2\xA0\xE1\x9A\x80\xE2\x80\x8A\xE2\x80\xAF\xE2\x81\x9F\xE3\x80\x80"), "");
  EXPECT_EQ(trim_js_space("\xE2\x80\x8B"), "\xE2\x80\x8B");     // zero-width space is no white space
  EXPECT_EQ(trim_unicode_space("\xFF a \xFF"), "\xFF a \xFF");  // stray bytes stay
}

TEST(CommandText, LowerCasingIsFullUnicode) {
  EXPECT_EQ(lower_case("Palette.GET"), "palette.get");
  EXPECT_EQ(lower_case("LOC\xE2\x84\xAA"), "lock");  // KELVIN SIGN lower-cases to k
  EXPECT_EQ(lower_case("\xC3\x84RGER"), "\xC3\xA4rger");
  EXPECT_EQ(lower_case(""), "");
}

}  // namespace
}  // namespace vantolin::ui
