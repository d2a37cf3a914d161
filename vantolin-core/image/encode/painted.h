// Re-encoding pixels painted onto a texture, keeping the source's indexed form when it can.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "foundation/result.h"
#include "vantolin-core/image/image_source.h"

namespace vantolin::core {

struct PaintedImage {
  ImageFormat format = ImageFormat::Png;  // Png or Zorb
  std::vector<std::uint8_t> bytes;
};

// A ZORB or indexed PNG source whose palette holds every painted colour stays so, with that
// palette; anything else becomes an RGBA PNG at level 6. A source with an SDF plane is refused.
Result<PaintedImage> encode_painted_image(const SourceInfo& source, std::span<const std::uint8_t> painted,
                                          std::uint32_t width, std::uint32_t height);

}  // namespace vantolin::core
