// The float RGBA image of high-dynamic-range work (Radiance HDR and OpenEXR).
#pragma once

#include <cstdint>
#include <vector>

namespace vantolin::core {

// Four 32-bit floats per pixel (R, G, B, A; straight alpha, linear light), rows top to bottom.
struct HdrImage {
  std::vector<float> data;
  uint32_t width = 0;
  uint32_t height = 0;
};

}  // namespace vantolin::core
