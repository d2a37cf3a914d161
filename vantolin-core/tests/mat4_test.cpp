/*
 * Checks the product and inverse of column-major 4×4 matrices: worked products fix the operand
 * order, random matrices times their inverses must give the identity both ways round, and singular
 * or non-finite input must yield no inverse.
 */
#include "vantolin-core/model/mat4.h"

#include <gtest/gtest.h>

#include <random>

namespace vantolin::core {
namespace {

TEST(Mat4, ProductIsColumnMajorAndInverseUndoesIt) {
  // A translation by (1, 2, 3) after a scale by 2: the translation column is not scaled.
  const Mat4 translate{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
  const Mat4 scale{2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1};
  EXPECT_EQ(mat4_mul(translate, scale), (Mat4{2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1, 2, 3, 1}));
  // With the operands swapped the scale acts last, so the translation column doubles to (2, 4, 6).
  EXPECT_EQ(mat4_mul(scale, translate), (Mat4{2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 2, 4, 6, 1}));

  std::mt19937 rng(62);
  std::uniform_real_distribution<double> u(-3, 3);
  for (int trial = 0; trial < 200; ++trial) {
    Mat4 m;
    for (double& x : m) x = u(rng);
    const auto inverse = mat4_inverse(m);
    ASSERT_TRUE(inverse);
    for (const Mat4& product : {mat4_mul(m, *inverse), mat4_mul(*inverse, m)}) {
      for (int i = 0; i < 16; ++i) EXPECT_NEAR(product[i], kMat4Identity[i], 1e-8) << trial << " " << i;
    }
  }
}

TEST(Mat4, SingularOrNotFiniteHasNoInverse) {
  Mat4 flat = kMat4Identity;
  flat[10] = 0;
  Mat4 nan = kMat4Identity;
  nan[5] = std::nan("");
  Mat4 huge = kMat4Identity;
  // Each entry is finite, but the product of the diagonal, 1e200 to the fourth power, overflows a
  // double to infinity.
  for (int i : {0, 5, 10, 15}) huge[i] = 1e200;
  for (const Mat4& m : {flat, nan, huge}) EXPECT_FALSE(mat4_inverse(m));
}

}  // namespace
}  // namespace vantolin::core
