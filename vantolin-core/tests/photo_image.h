// Generated photo-like test images for the tests and the benchmarks.
#pragma once

#include <cstdint>
#include <vector>

namespace vantolin::bench {

struct RgbaImage {
  std::vector<std::uint8_t> pixels;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// Smooth light, soft objects, fine texture and sensor grain; opaque.
RgbaImage photo_like(std::uint32_t width, std::uint32_t height, std::uint32_t seed);
// A smooth hue sweep over a lightness ramp, with faint grain.
RgbaImage smooth_sweep(std::uint32_t width, std::uint32_t height);
// Flat-shaded shapes with hard edges and a few gradients, like game art.
RgbaImage flat_art(std::uint32_t width, std::uint32_t height, std::uint32_t seed);

}  // namespace vantolin::bench
