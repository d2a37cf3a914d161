// Resizing float RGBA planes: nearest, separable and radial filters, box pre-shrink, blending.
#pragma once

#include <cstdint>

#include "vantolin-core/image/resample/kernel.h"
#include "vantolin-core/image/resample/plane.h"
#include "vantolin-core/image/resample/rows.h"

namespace vantolin::core {

// Every call takes a plane of at least 1 x 1 and a target of at least 1 x 1.

// Two passes, horizontal then vertical, rounded to 32-bit floats in between. Results are not
// clamped: negative lobes may push colour and alpha outside 0..1 (see dering_coverage).
RgbaPlane resample_separable(const RgbaPlane& plane, std::uint64_t dst_w, std::uint64_t dst_h,
                             const ResampleKernel& kernel, bool wrap);
// The same, reading each source row once (the source need not be held whole).
RgbaPlane resample_separable(const PlaneRows& source, std::uint64_t dst_w, std::uint64_t dst_h,
                             const ResampleKernel& kernel, bool wrap);

// The same kernel applied to the radial distance in one pass, looked up in a 4098-entry table.
RgbaPlane resample_non_separable(const RgbaPlane& plane, std::uint64_t dst_w, std::uint64_t dst_h,
                                 const ResampleKernel& kernel, bool wrap);
// The same, holding only the source rows that the current output row reads.
RgbaPlane resample_non_separable(const PlaneRows& source, std::uint64_t dst_w, std::uint64_t dst_h,
                                 const ResampleKernel& kernel, bool wrap);

// Each output pixel copies the source pixel under its centre.
RgbaPlane resample_plane_nearest(const RgbaPlane& plane, std::uint64_t dst_w, std::uint64_t dst_h);
RgbaPlane resample_plane_nearest(const PlaneRows& source, std::uint64_t dst_w, std::uint64_t dst_h);

// The mean of each k x k block (edge reads clamped), max(width / k, 1) by max(height / k, 1);
// the input itself when k <= 1.
SharedPlane box_downscale(const SharedPlane& plane, std::uint64_t k);
// The rows of box_downscale's result, each made when asked for from k source rows (k >= 2). Rows
// are best asked for in order: each asks the source for its k rows.
PlaneRows box_downscale_rows(const PlaneRows& source, std::uint64_t k);

// b * t + a * (1 - t): a itself when t <= 0, b itself when t >= 1. The planes must be the same
// size; anything else stops the program.
SharedPlane blend_planes(const SharedPlane& a, const SharedPlane& b, double t);

}  // namespace vantolin::core
