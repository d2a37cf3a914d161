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

  // The points of `count` pixels into `out`; the colours not held are encoded together.
  void get_many(const std::uint8_t* pixels, std::uint32_t count, MetricPoint* out) {
    misses_.clear();
    missed_.clear();
    for (std::uint32_t x = 0; x < count; ++x) {
      const std::uint8_t* c = pixels + std::size_t(x) * 4;
      const std::uint32_t key = colour_key(c[0], c[1], c[2], c[3]);
      const std::uint32_t slot = slot_of(key);
      if (keys_[slot] == key) {
        out[x] = points_[slot];
      } else {
        misses_.push_back(x);
        missed_.insert(missed_.end(), c, c + 4);
      }
    }
    encoded_.resize(misses_.size() * 4);
    encode_metric_points(missed_.data(), misses_.size(), space_, encoded_.data());
    for (std::size_t i = 0; i < misses_.size(); ++i) {
      const std::uint8_t* c = missed_.data() + i * 4;
      const std::uint32_t key = colour_key(c[0], c[1], c[2], c[3]);
      const std::uint32_t slot = slot_of(key);
      const float* p = encoded_.data() + i * 4;
      keys_[slot] = key;
      points_[slot] = {p[0], p[1], p[2], p[3]};
      out[misses_[i]] = points_[slot];
    }
  }

  const MetricPoint& get(const std::uint8_t* c) {
    const std::uint32_t key = colour_key(c[0], c[1], c[2], c[3]);
    const std::uint32_t slot = slot_of(key);
    if (keys_[slot] != key) {
      keys_[slot] = key;
      points_[slot] = encode_metric_point(c[0], c[1], c[2], c[3], space_);
    }
    return points_[slot];
  }

 private:
  static std::uint32_t slot_of(std::uint32_t key) { return (key * 0x9E3779B1u) >> (32 - kBits); }
  static constexpr int kBits = 16;
  static constexpr std::uint32_t kSize = 1u << kBits;
  PaletteSpace space_;
  std::vector<std::uint32_t> keys_;
  std::vector<MetricPoint> points_;
  std::vector<std::uint32_t> misses_;
  std::vector<std::uint8_t> missed_;
  std::vector<float> encoded_;
};

}  // namespace vantolin::core
