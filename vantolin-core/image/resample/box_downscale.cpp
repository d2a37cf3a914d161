// The integer box pre-shrink that keeps large radial downscales from visiting (k x support)^2
// source pixels per output pixel.
#include <algorithm>
#include <memory>
#include <vector>

#include "vantolin-core/image/resample/detail.h"
#include "vantolin-core/image/resample/resample.h"

namespace vantolin::core {

// Shrinks an image by a whole factor k, averaging each k by k block into one pixel. Setting up the
// rows computes no pixels: each call of the row function reads k source rows, adds them into one
// accumulator per output column and writes the sums times 1 / k². Copies of that function share
// one scratch row and one set of accumulators, so calls must not overlap. The plane version runs
// it once per output row.
PlaneRows box_downscale_rows(const PlaneRows& source, std::uint64_t k) {
  using detail::Lanes4;
  const std::uint64_t w = source.width, h = source.height;
  // The remainder is dropped: w = 10 and k = 4 give 2 columns, and source columns 8 and 9 are not
  // read.
  const std::uint64_t ow = std::max<std::uint64_t>(w / k, 1);
  const std::uint64_t oh = std::max<std::uint64_t>(h / k, 1);
  struct State {
    PlaneRows source;
    std::uint64_t k;
    std::vector<float> scratch;
    std::vector<Lanes4> acc;
  };
  auto state = std::make_shared<State>(State{source, k, std::vector<float>(w * 4), std::vector<Lanes4>(ow)});
  return {ow,
          oh,
          [state](std::uint64_t y, float* out) {
            State& s = *state;
            const std::uint64_t k = s.k, w = s.source.width, h = s.source.height, ow = s.acc.size();
            const double inv = 1 / (double(k) * double(k));
            // The accumulators outlive the call and still hold the previous row's sums.
            std::fill(s.acc.begin(), s.acc.end(), Lanes4{});
            // Row by row, each pixel still sums its block's rows in order and each row's columns
            // in order.
            for (std::uint64_t r = 0; r < k; ++r) {
              const float* row = s.source.row(std::min(y * k + r, h - 1), s.scratch.data());
              for (std::uint64_t x = 0; x < ow; ++x) {
                // The clamp matters only when the source is narrower than k: w = 3 and k = 4 read
                // columns 0, 1, 2, 2, so the divisor k² still fits.
                for (std::uint64_t c = 0; c < k; ++c) s.acc[x].add(row + std::min(x * k + c, w - 1) * 4);
              }
            }
            for (std::uint64_t x = 0; x < ow; ++x) s.acc[x].store_times(inv, out + x * 4);
            return static_cast<const float*>(out);
          },
          {}};
}

SharedPlane box_downscale(const SharedPlane& plane, std::uint64_t k) {
  if (k <= 1) return plane;
  const RgbaPlane& src = *plane;
  detail::check_plane(src, "box_downscale: the plane does not hold width x height pixels");
  const PlaneRows rows = box_downscale_rows(PlaneRows::of(src), k);
  auto out =
      std::make_shared<RgbaPlane>(RgbaPlane{std::vector<float>(rows.width * rows.height * 4), rows.width, rows.height});
  for (std::uint64_t y = 0; y < rows.height; ++y) {
    float* dst = out->values.data() + y * rows.width * 4;
    rows.row(y, dst);
  }
  return out;
}

}  // namespace vantolin::core
