// The one codec object: JPEG and WebP encoding and decoding, OpenEXR reading and writing.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "vantolin-core/image/encode/codecs.h"
#include "vantolin-core/image/image_source.h"
#include "vantolin-core/image/io/hdr_image.h"
#include "foundation/result.h"

namespace vantolin::codecs {

// RGBA8 pixels to JPEG (`webp` false) or WebP. The buffer must hold width × 4 × height bytes;
// the quality (0–100, any value, NaN included) is rounded half up and kept in 1..100.
core::Result<std::vector<uint8_t>> encode_jpeg_webp(std::span<const uint8_t> rgba, uint32_t width, uint32_t height,
                                                    bool webp, double quality, bool lossless);

// A JPEG or WebP file to RGBA8; any other format is refused.
core::Result<core::RgbaPixels> decode_jpeg_webp(std::span<const uint8_t> bytes, core::ImageFormat format);

// Holds nothing: every call works on its arguments alone, on the caller's thread.
class CodecSet final : public core::ImageCodecs {
 public:
  core::Result<std::vector<uint8_t>> encode(std::span<const uint8_t> rgba, uint32_t width, uint32_t height, bool webp,
                                            double quality, bool lossless) const override;
  core::Result<std::vector<uint8_t>> write_exr(const core::HdrImage& image) const override;
  core::Result<core::RgbaPixels> decode(std::span<const uint8_t> bytes, core::ImageFormat format) const override;
  core::Result<core::HdrImage> read_exr(std::span<const uint8_t> bytes) const override;
};

}  // namespace vantolin::codecs
