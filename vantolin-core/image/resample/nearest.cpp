// The nearest-sample resize: each output pixel copies the source pixel under its centre.
#include <algorithm>
#include <cmath>
#include <vector>

#include "vantolin-core/image/resample/detail.h"
#include "vantolin-core/image/resample/resample.h"

namespace vantolin::core {

namespace {

std::vector<std::uint64_t> nearest_indices(std::uint64_t src, std::uint64_t dst) {
  std::vector<std::uint64_t> out(dst);
  for (std::uint64_t i = 0; i < dst; ++i) {
    // Centres map by ratio: src 5 to dst 2 gives 1.25 and 3.75, so indices 1 and 3. The min keeps
    // a product rounded up to src in range; src must be at least 1, or src - 1 wraps.
    out[i] = std::min(detail::to_u64(std::floor((double(i) + 0.5) * double(src) / double(dst))), src - 1);
  }
  return out;
}

}  // namespace

RgbaPlane resample_plane_nearest(const PlaneRows& source, std::uint64_t dst_w, std::uint64_t dst_h) {
  const std::vector<std::uint64_t> xs = nearest_indices(source.width, dst_w);
  const std::vector<std::uint64_t> ys = nearest_indices(source.height, dst_h);
  RgbaPlane out{std::vector<float>(dst_w * dst_h * 4), dst_w, dst_h};
  std::vector<float> scratch(source.width * 4);
  const float* row = nullptr;
  float* o = out.values.data();
  for (std::uint64_t y = 0; y < dst_h; ++y) {
    // Indices never decrease, so repeats are adjacent and an enlargement fetches each source row
    // once. The pointer may lead into scratch or elsewhere, and holds until the next fetch.
    if (y == 0 || ys[y] != ys[y - 1]) row = source.row(ys[y], scratch.data());
    for (std::uint64_t x = 0; x < dst_w; ++x, o += 4) std::copy_n(row + xs[x] * 4, 4, o);
  }
  return out;
}

RgbaPlane resample_plane_nearest(const RgbaPlane& plane, std::uint64_t dst_w, std::uint64_t dst_h) {
  // Must come first: the row reader does unchecked pointer arithmetic from width, so a size
  // mismatch aborts here.
  detail::check_plane(plane, "resample_plane_nearest: the plane does not hold width x height pixels");
  return resample_plane_nearest(PlaneRows::of(plane), dst_w, dst_h);
}

}  // namespace vantolin::core
