// The decoder with no codec behind it: every JPEG, WebP and OpenEXR request is refused.
#include "vantolin-core/encode/codecless_decoder.h"

#include <string>

namespace vantolin::core {

namespace {

class CodeclessDecoders final : public ImageDecoders {
 public:
  Result<RgbaPixels> decode(std::span<const std::uint8_t>, ImageFormat format) const override {
    return decode_unavailable(format);
  }
  Result<HdrImage> read_exr(std::span<const std::uint8_t>) const override {
    return fail("No OpenEXR reader here.");
  }
};

}  // namespace

Failure decode_unavailable(ImageFormat format) {
  return fail("No " + std::string(image_format_name(format)) + " decoder here.");
}

const ImageDecoders& codecless_decoders() {
  static const CodeclessDecoders decoders;
  return decoders;
}

}  // namespace vantolin::core
