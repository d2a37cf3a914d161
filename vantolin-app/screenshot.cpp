// The window's picture as a PNG: straight alpha from the premultiplied frame.
#include "vantolin-app/screenshot.h"

#include <algorithm>

namespace vantolin::app {

void unpremultiply_rgba(std::span<std::uint8_t> rgba) {
  for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
    const std::uint8_t a = rgba[i + 3];
    if (a == 0 || a == 255) continue;
    const float scale = 255.0f / static_cast<float>(a);
    for (size_t c = 0; c < 3; ++c) {
      const float v = static_cast<float>(rgba[i + c]) * scale + 0.5f;
      rgba[i + c] = static_cast<std::uint8_t>(std::min(255.0f, std::max(0.0f, v)));
    }
  }
}

}  // namespace vantolin::app
