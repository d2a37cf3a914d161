// The peak of a float image (its brightest red, green or blue) and the exposure that fits it to white.
#pragma once

#include <memory>

#include "vantolin-core/image/io/hdr_image.h"

namespace vantolin::ui {

// The peak kept for the image it was found in: the pixels of an opened float image never
// change, and a full scan of a large one costs a frame.
struct HdrPeakMemo {
  std::weak_ptr<const core::HdrImage> image;
  float peak = 0;
};

// The largest red, green or blue value, from 0 (so no pixels, or only negative ones, give 0);
// alpha and not-a-number values are skipped.
float hdr_peak(const core::HdrImage& image);

// hdr_peak of `image`, scanned only when the memo holds another image (or none).
float memo_hdr_peak(HdrPeakMemo& memo, const std::shared_ptr<const core::HdrImage>& image);

// The exposure in EV, in tenths, at which the peak just reaches white: −round(log2(peak) × 10) / 10,
// with the peak taken as at least 0.000001 (so black gives +19.9).
float fit_peak_exposure(float peak);

}  // namespace vantolin::ui
