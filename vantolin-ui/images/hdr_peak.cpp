// The peak of a float image: one pass of comparisons over the colour channels.
#include "vantolin-ui/images/hdr_peak.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vantolin::ui {

float hdr_peak(const core::HdrImage& image) {
  const std::size_t floats = image.data.size() / 4 * 4;
  const float* p = image.data.data();
  float lanes[4] = {0, 0, 0, 0};
  std::size_t i = 0;
#if defined(__SSE2__)
  // max(v, m) keeps m when v is not a number, which is the skip the peak wants.
  __m128 m0 = _mm_setzero_ps(), m1 = m0, m2 = m0, m3 = m0;
  for (; i + 16 <= floats; i += 16) {
    m0 = _mm_max_ps(_mm_loadu_ps(p + i), m0);
    m1 = _mm_max_ps(_mm_loadu_ps(p + i + 4), m1);
    m2 = _mm_max_ps(_mm_loadu_ps(p + i + 8), m2);
    m3 = _mm_max_ps(_mm_loadu_ps(p + i + 12), m3);
  }
  _mm_storeu_ps(lanes, _mm_max_ps(_mm_max_ps(m0, m1), _mm_max_ps(m2, m3)));
#endif
  for (; i < floats; ++i) {
    const float v = p[i];
    if (v > lanes[i % 4]) lanes[i % 4] = v;
  }
  return std::max({lanes[0], lanes[1], lanes[2]});
}

float memo_hdr_peak(HdrPeakMemo& memo, const std::shared_ptr<const core::HdrImage>& image) {
  if (!image) return 0.0f;
  const bool same = !memo.image.expired() && !memo.image.owner_before(image) && !image.owner_before(memo.image);
  if (!same) {
    memo.image = image;
    memo.peak = hdr_peak(*image);
  }
  return memo.peak;
}

float fit_peak_exposure(float peak) {
  const float e = std::round(std::log2(std::max(peak, 0.000001f)) * 10.0f);
  return -e / 10.0f;
}

}  // namespace vantolin::ui
