// 4 x 4 f64 matrices, column-major (element 4c + r is row r of column c).
#pragma once

#include <array>
#include <optional>

namespace vantolin::core {

using Mat4 = std::array<double, 16>;

inline constexpr Mat4 kMat4Identity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// a x b: column j of the product is a times column j of b.
Mat4 mat4_mul(const Mat4& a, const Mat4& b);

// The cofactors divided by the determinant; none when the determinant is 0 or not finite.
std::optional<Mat4> mat4_inverse(const Mat4& m);

}  // namespace vantolin::core
