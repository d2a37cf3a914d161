// The codec object and the checks shared by its JPEG and WebP encoders: buffer size and quality.
#include "vantolin-codecs/codec_set.h"

#include <cmath>
#include <string>

#include "vantolin-codecs/exr.h"
#include "vantolin-codecs/jpeg.h"
#include "vantolin-codecs/webp.h"

namespace vantolin::codecs {

namespace {

// NaN is the default 85; otherwise rounded half up, as JavaScript's Math.round, then kept in 1..100.
int encoder_quality(double quality) {
  // NaN has to leave first: it fails both clamp comparisons below, and casting it to int is
  // undefined.
  if (std::isnan(quality)) return 85;
  const double low = std::floor(quality);
  // The fraction is compared instead of adding 0.5 to the quality, which could itself round up:
  // 84.5 has floor 84 and fraction 0.5, giving 85, while 84.4 gives 84. An infinite quality makes
  // the difference NaN, so it stays infinite and the clamps settle it.
  double q = quality - low >= 0.5 ? low + 1 : low;
  // Clamping happens while the value is still a double, so the cast only sees 1 to 100.
  if (q < 1) q = 1;
  if (q > 100) q = 100;
  return static_cast<int>(q);
}

}  // namespace

core::Result<std::vector<uint8_t>> encode_jpeg_webp(std::span<const uint8_t> rgba, uint32_t width, uint32_t height,
                                                    bool webp, double quality, bool lossless) {
  // The match is exact: a 2×2 image needs 16 bytes, and a longer buffer is refused just as a
  // shorter one is.
  if (uint64_t{width} * 4 * height != rgba.size()) {
    return core::fail(std::string(webp ? "image/webp" : "image/jpeg") + " encode: " + std::to_string(rgba.size()) +
                      " bytes for " + std::to_string(width) + "×" + std::to_string(height) + ".");
  }
  const int q = encoder_quality(quality);
  // WebP leaves before the JPEG side limits, and `lossless` matters only here; a JPEG request
  // ignores it.
  if (webp) return encode_webp(rgba, width, height, q, lossless);
  // JPEG stores each side in a 16-bit field, hence the limit of 65535.
  if (width > 65535) return core::fail("JPEG is at most 65535 wide.");
  if (height > 65535) return core::fail("JPEG is at most 65535 high.");
  return encode_jpeg(rgba, width, height, q);
}

core::Result<core::RgbaPixels> decode_jpeg_webp(std::span<const uint8_t> bytes, core::ImageFormat format) {
  // The caller's `format` alone picks the decoder; the bytes are not inspected here.
  switch (format) {
    case core::ImageFormat::Jpeg: return decode_jpeg(bytes);
    case core::ImageFormat::Webp: return decode_webp(bytes);
    default: return core::fail(std::string(core::image_format_name(format)) + " is not a lossy format.");
  }
}

core::Result<std::vector<uint8_t>> CodecSet::encode(std::span<const uint8_t> rgba, uint32_t width, uint32_t height,
                                                    bool webp, double quality, bool lossless) const {
  return encode_jpeg_webp(rgba, width, height, webp, quality, lossless);
}

core::Result<std::vector<uint8_t>> CodecSet::write_exr(const core::HdrImage& image) const {
  // The `codecs::` prefix is needed: inside the class a bare `write_exr` finds this member and
  // would call itself without end. The same holds for `read_exr` below.
  return codecs::write_exr(image);
}

core::Result<core::RgbaPixels> CodecSet::decode(std::span<const uint8_t> bytes, core::ImageFormat format) const {
  return decode_jpeg_webp(bytes, format);
}

core::Result<core::HdrImage> CodecSet::read_exr(std::span<const uint8_t> bytes) const {
  return codecs::read_exr(bytes);
}

}  // namespace vantolin::codecs
