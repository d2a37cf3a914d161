// The image file kinds the system reads and writes.
#pragma once

#include <cstdint>

namespace vantolin::core {

enum class ImageFormat : uint8_t { Png = 0, Tga = 1, Jpeg = 2, Webp = 3, Zorb = 4 };

}  // namespace vantolin::core
