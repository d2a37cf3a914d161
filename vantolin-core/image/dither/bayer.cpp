// Bayer index and threshold matrices.
#include "vantolin-core/image/dither/bayer.h"

namespace vantolin::core {

// Grows a 1×1 zero matrix by doubling: each pass writes 4v, 4v+2, 4v+3 and 4v+1 into the four
// quadrants, so the indices stay distinct; side 2 gives rows 0 2 and 3 1. The threshold function
// then centres these indices around zero.
std::vector<std::uint16_t> bayer_index_matrix(BayerMatrix matrix) {
  const std::uint32_t side = bayer_matrix_size(matrix);
  std::vector<std::uint16_t> m{0};
  for (std::uint32_t n = 1; n < side; n *= 2) {
    const std::uint32_t w = n * 2;
    std::vector<std::uint16_t> next(std::size_t(w) * w);
    for (std::uint32_t y = 0; y < n; ++y) {
      for (std::uint32_t x = 0; x < n; ++x) {
        const auto v = std::uint16_t(4 * m[y * n + x]);
        next[y * w + x] = v;
        next[y * w + x + n] = std::uint16_t(v + 2);
        next[(y + n) * w + x] = std::uint16_t(v + 3);
        next[(y + n) * w + x + n] = std::uint16_t(v + 1);
      }
    }
    m = std::move(next);
  }
  return m;
}

std::vector<float> bayer_threshold_matrix(BayerMatrix matrix) {
  const std::vector<std::uint16_t> index = bayer_index_matrix(matrix);
  const double cells = double(index.size());
  std::vector<float> out(index.size());
  // The half step centres the range: side 2 gives -0.375, -0.125, 0.125 and 0.375.
  for (std::size_t i = 0; i < index.size(); ++i) out[i] = float((index[i] + 0.5) / cells - 0.5);
  return out;
}

}  // namespace vantolin::core
