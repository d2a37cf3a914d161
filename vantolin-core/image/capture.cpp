// The capture crop: a region of a picture, each pixel enlarged to a whole-number block.
#include "vantolin-core/image/capture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace vantolin::core {

namespace {

// floor(v) as unsigned 64-bit, saturating: below 0 gives 0. NaN is the caller's to decide.
std::uint64_t floor_u64(double v) {
  const double f = std::floor(v);
  if (!(f > 0)) return 0;
  if (f >= 18446744073709551616.0) return UINT64_MAX;
  return std::uint64_t(f);
}

// The corner along one axis: 0 without a value, else floor(v) within 0..max(size - 1, 0).
std::uint64_t corner(const std::optional<double>& v, std::uint64_t size) {
  const std::uint64_t last = size == 0 ? 0 : size - 1;
  if (!v) return 0;
  if (std::isnan(*v)) return last;
  return std::min(floor_u64(*v), last);
}

// The extent from the corner: floor(v) within 1..room (room without a value or for NaN).
std::uint64_t extent(const std::optional<double>& v, std::uint64_t room) {
  if (!v || std::isnan(*v)) return room;
  return std::min(std::max<std::uint64_t>(floor_u64(*v), 1), room);
}

}  // namespace

CaptureRegion crop_scale_capture(std::span<const std::uint8_t> pixels, std::uint64_t width, std::uint64_t height,
                                 const CaptureOptions& options) {
  std::uint64_t bytes = 0;
  if (__builtin_mul_overflow(width, height, &bytes) || __builtin_mul_overflow(bytes, 4, &bytes) ||
      pixels.size() < bytes) {
    std::fputs("crop_scale_capture: the picture is shorter than width x height pixels\n", stderr);
    std::abort();
  }
  const std::uint64_t m = options.max ? std::max<std::uint64_t>(floor_u64(*options.max), 16) : 768;
  // The factor never exceeds the budget, so the output stays within m x m whatever is asked.
  const std::uint64_t s = options.scale ? std::min(std::max<std::uint64_t>(floor_u64(*options.scale), 1), m) : 1;
  CaptureRegion r;
  r.scale = s;
  r.x = corner(options.x, width);
  r.y = corner(options.y, height);
  r.region_width = extent(options.w, width - r.x);
  r.region_height = extent(options.h, height - r.y);
  const std::uint64_t c = std::max<std::uint64_t>(m / s, 1);
  if (r.region_width > c) {
    r.x += (r.region_width - c) / 2;
    r.region_width = c;
    r.capped = true;
  }
  if (r.region_height > c) {
    r.y += (r.region_height - c) / 2;
    r.region_height = c;
    r.capped = true;
  }
  r.width = s * r.region_width;
  r.height = s * r.region_height;
  r.pixels.resize(r.width * r.height * 4);
  std::uint8_t* out = r.pixels.data();
  for (std::uint64_t i = 0; i < r.height; ++i) {
    const std::uint8_t* row = pixels.data() + ((r.y + i / s) * width + r.x) * 4;
    for (std::uint64_t j = 0; j < r.width; ++j, out += 4) std::copy_n(row + (j / s) * 4, 4, out);
  }
  return r;
}

}  // namespace vantolin::core
