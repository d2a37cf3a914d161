// The integer box pre-shrink that keeps large radial downscales from visiting (k x support)^2
// source pixels per output pixel.
#include <algorithm>

#include "vantolin-core/image/resample/detail.h"
#include "vantolin-core/image/resample/resample.h"

namespace vantolin::core {

SharedPlane box_downscale(const SharedPlane& plane, std::uint64_t k) {
  if (k <= 1) return plane;
  using detail::Lanes4;
  const RgbaPlane& src = *plane;
  detail::check_plane(src, "box_downscale: the plane does not hold width x height pixels");
  const std::uint64_t ow = std::max<std::uint64_t>(src.width / k, 1);
  const std::uint64_t oh = std::max<std::uint64_t>(src.height / k, 1);
  const double inv = 1 / (double(k) * double(k));
  auto out = std::make_shared<RgbaPlane>(RgbaPlane{std::vector<float>(ow * oh * 4), ow, oh});
  std::vector<std::uint64_t> cols(k);
  for (std::uint64_t y = 0; y < oh; ++y) {
    for (std::uint64_t x = 0; x < ow; ++x) {
      for (std::uint64_t c = 0; c < k; ++c) cols[c] = std::min(x * k + c, src.width - 1);
      Lanes4 sum;
      for (std::uint64_t r = 0; r < k; ++r) {
        const float* row = src.values.data() + std::min(y * k + r, src.height - 1) * src.width * 4;
        for (std::uint64_t c = 0; c < k; ++c) sum.add(row + cols[c] * 4);
      }
      sum.store_times(inv, out->values.data() + (y * ow + x) * 4);
    }
  }
  return out;
}

}  // namespace vantolin::core
