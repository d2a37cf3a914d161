// A small direct-mapped cache of metric points by colour, for per-pixel encoding.
#pragma once

#include <cstdint>
#include <vector>

#include "vantolin-core/image/quantize/metric.h"

namespace vantolin::core {

// Neighbouring pixels repeat colours; this saves the cube roots of the OKLab encoding.
class PointCache {
 public:
  explicit PointCache(PaletteSpace space) : space_(space), keys_(kSize, 0), points_(kSize) {
    // Key 0 (transparent black) encodes to the zero point, so empty slots are already right.
  }

  const MetricPoint& get(const std::uint8_t* c) {
    const std::uint32_t key = colour_key(c[0], c[1], c[2], c[3]);
    const std::uint32_t slot = (key * 0x9E3779B1u) >> (32 - kBits);
    if (keys_[slot] != key) {
      keys_[slot] = key;
      points_[slot] = encode_metric_point(c[0], c[1], c[2], c[3], space_);
    }
    return points_[slot];
  }

 private:
  static constexpr int kBits = 16;
  static constexpr std::uint32_t kSize = 1u << kBits;
  PaletteSpace space_;
  std::vector<std::uint32_t> keys_;
  std::vector<MetricPoint> points_;
};

}  // namespace vantolin::core
