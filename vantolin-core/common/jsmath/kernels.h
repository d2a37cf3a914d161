// The sine and cosine kernels on [-pi/4, pi/4] shared by js_sin and js_cos.
#pragma once

namespace vantolin::core::jsmath_detail {

// x + y is the argument, y the tail of a reduction. With `y_is_tail` false, y is
// zero and the shorter sine form is used, as for arguments that needed no reduction.
double kernel_sin(double x, double y, bool y_is_tail);
double kernel_cos(double x, double y);

}  // namespace vantolin::core::jsmath_detail
