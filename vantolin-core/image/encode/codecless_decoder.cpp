// The codec set with no codec behind it: every JPEG, WebP and OpenEXR request is refused.
#include "vantolin-core/image/encode/codecless_decoder.h"

#include <string>

namespace vantolin::core {

namespace {

// Answers each codec call with a failure that names the format, so callers get a message instead
// of a null codec to test for. One shared instance is handed out under both interfaces, as
// decoders alone or as the full codec set.
class CodeclessCodecs final : public ImageCodecs {
 public:
  Result<RgbaPixels> decode(std::span<const std::uint8_t>, ImageFormat format) const override {
    return decode_unavailable(format);
  }
  Result<HdrImage> read_exr(std::span<const std::uint8_t>) const override { return fail("No OpenEXR reader here."); }
  Result<std::vector<uint8_t>> encode(std::span<const uint8_t>, uint32_t, uint32_t, bool webp, double,
                                      bool) const override {
    return fail(std::string("No ") + (webp ? "WebP" : "JPEG") + " encoder here.");
  }
  Result<std::vector<uint8_t>> write_exr(const HdrImage&) const override {
    return fail("The OpenEXR file could not be written: no OpenEXR writer here.");
  }
};

// Built on the first call and kept until exit, so the references handed out stay valid; it has no
// state to share between threads.
const CodeclessCodecs& codecless() {
  static const CodeclessCodecs codecs;
  return codecs;
}

}  // namespace

Failure decode_unavailable(ImageFormat format) {
  return fail("No " + std::string(image_format_name(format)) + " decoder here.");
}

// The same object as codecless_codecs(), since ImageCodecs derives from ImageDecoders.
const ImageDecoders& codecless_decoders() { return codecless(); }

const ImageCodecs& codecless_codecs() { return codecless(); }

}  // namespace vantolin::core
