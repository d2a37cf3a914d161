// 64-bit FNV-1a against the published test vectors.
#include "foundation/fnv1a.h"

#include <gtest/gtest.h>

namespace vantolin::core {
namespace {

// Checks the hash against fixed values for empty, one-byte and longer input, then checks that it
// can be continued piece by piece.
TEST(Fnv1a64, PublishedVectors) {
  EXPECT_EQ(fnv1a_64(""), 0xcbf29ce484222325ull);
  EXPECT_EQ(fnv1a_64("a"), 0xaf63dc4c8601ec8cull);
  EXPECT_EQ(fnv1a_64("b"), 0xaf63df4c8601f1a5ull);
  EXPECT_EQ(fnv1a_64("foobar"), 0x85944171f73967e8ull);
  // The explicit length keeps the zero byte, which would otherwise end the text.
  EXPECT_EQ(fnv1a_64(std::string_view("\0", 1)), 0xaf63bd4c8601b7dfull);
  EXPECT_EQ(fnv1a_64("\xff"), 0xaf64724c8602eb6eull);
}

TEST(Fnv1a64, PiecesChainLikeOneText) { EXPECT_EQ(fnv1a_64("bar", fnv1a_64("foo")), fnv1a_64("foobar")); }

}  // namespace
}  // namespace vantolin::core
