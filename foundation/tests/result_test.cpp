/*
 * Exercises Result as either a value or a failure message. parse_digit returns both kinds through
 * implicit conversion, and the tests read each side, move a value out, and cover Result<void>.
 */
#include "foundation/result.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace vantolin::core {
namespace {

Result<int> parse_digit(char c) {
  if (c < '0' || c > '9') return fail("Not a digit.");
  return c - '0';
}

TEST(Result, HoldsValueOrMessage) {
  auto good = parse_digit('7');
  ASSERT_TRUE(good.ok());
  EXPECT_EQ(*good, 7);
  EXPECT_EQ(good.value_or(-1), 7);

  auto bad = parse_digit('x');
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error(), "Not a digit.");
  EXPECT_EQ(bad.value_or(-1), -1);
}

TEST(Result, MovesOutMoveOnlyValues) {
  Result<std::unique_ptr<std::string>> r = std::make_unique<std::string>("kept");
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(*r.value(), "kept");
  // value() on an rvalue gives up the pointer itself; the lvalue call above only looked at it, so
  // r still owned the string.
  std::unique_ptr<std::string> taken = std::move(r).value();
  EXPECT_EQ(*taken, "kept");
}

TEST(Result, VoidResult) {
  Result<void> done = ok();
  EXPECT_TRUE(done.ok());
  Result<void> failed = fail("Nothing to combine.");
  EXPECT_FALSE(failed.ok());
  EXPECT_EQ(failed.error(), "Nothing to combine.");
}

}  // namespace
}  // namespace vantolin::core
