// The float RGBA plane the resampler and the image pipeline's stages work on.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace vantolin::core {

// Four 32-bit floats per pixel (R, G, B, A), rows from the top; colour premultiplied by alpha.
// Whether colour is linear light or sRGB-encoded is the caller's choice.
// Invariant: values.size() == width * height * 4.
struct RgbaPlane {
  std::vector<float> values;
  std::uint64_t width = 0;
  std::uint64_t height = 0;

  bool operator==(const RgbaPlane&) const = default;
};

// Planes are shared read-only between pipeline stages; an operation that passes its input on
// unchanged hands back the same pointer.
using SharedPlane = std::shared_ptr<const RgbaPlane>;

}  // namespace vantolin::core
