// The platform codecs the core encodes through: JPEG and WebP encoding, OpenEXR writing.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "vantolin-core/image/image_source.h"
#include "vantolin-core/image/io/hdr_image.h"
#include "foundation/result.h"

namespace vantolin::core {

// Built once by the shell; holds no state, so any thread may call it. It also decodes.
class ImageCodecs : public ImageDecoders {
 public:
  // RGBA8 pixels, rows top to bottom, to JPEG (`webp` false) or WebP. `quality` is on the 0–100
  // scale as set; `lossless` is read only for WebP.
  virtual Result<std::vector<uint8_t>> encode(std::span<const uint8_t> rgba, uint32_t width, uint32_t height, bool webp,
                                              double quality, bool lossless) const = 0;
  // The bytes of an OpenEXR file holding the image.
  virtual Result<std::vector<uint8_t>> write_exr(const HdrImage& image) const = 0;
};

}  // namespace vantolin::core
