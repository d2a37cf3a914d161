// WebP through libwebp's advanced encoding interface and its simple decoding calls.
#include "vantolin-codecs/webp.h"

#include <webp/decode.h>
#include <webp/encode.h>

#include <new>
#include <string>

#include "foundation/memory_budget.h"
#include "vantolin-core/image/io/image_limits.h"
#include "vantolin-core/image/io/metadata.h"

namespace vantolin::codecs {

namespace {

const char* encoding_error_text(WebPEncodingError error) {
  switch (error) {
    case VP8_ENC_ERROR_OUT_OF_MEMORY:
    case VP8_ENC_ERROR_BITSTREAM_OUT_OF_MEMORY: return "out of memory";
    case VP8_ENC_ERROR_BAD_DIMENSION: return "each side must be 1 to 16383 pixels";
    case VP8_ENC_ERROR_PARTITION0_OVERFLOW:
    case VP8_ENC_ERROR_PARTITION_OVERFLOW: return "the picture is too large for one WebP frame";
    case VP8_ENC_ERROR_FILE_TOO_BIG: return "the file would be larger than 4 GiB";
    case VP8_ENC_ERROR_BAD_WRITE: return "the output could not be written";
    default: return "the encoder failed";
  }
}

core::Failure encode_failure(const char* why) { return core::fail(std::string("WebP encode: ") + why); }

// Frees libwebp's memory on every way out.
struct WebpBuffer {
  uint8_t* data = nullptr;
  ~WebpBuffer() { WebPFree(data); }
};

}  // namespace

core::Result<std::vector<uint8_t>> encode_webp(std::span<const uint8_t> rgba, uint32_t width, uint32_t height,
                                               int quality, bool lossless) {
  WebPConfig config;
  if (!WebPConfigInit(&config)) return encode_failure("this libwebp does not match its headers");
  if (lossless) {
    config.lossless = 1;
    config.alpha_compression = 0;
  } else {
    config.lossless = 0;
    config.alpha_compression = 1;
    config.quality = static_cast<float>(quality > 99 ? 99 : quality);
  }
  if (!WebPValidateConfig(&config)) return encode_failure("the settings are not valid");
  // libwebp's own limit, checked here so the row stride below cannot overflow.
  if (width == 0 || height == 0 || width > WEBP_MAX_DIMENSION || height > WEBP_MAX_DIMENSION) {
    return encode_failure(encoding_error_text(VP8_ENC_ERROR_BAD_DIMENSION));
  }

  WebPPicture picture;
  if (!WebPPictureInit(&picture)) return encode_failure("this libwebp does not match its headers");
  picture.use_argb = 1;
  picture.width = static_cast<int>(width);
  picture.height = static_cast<int>(height);
  WebPMemoryWriter writer;
  WebPMemoryWriterInit(&writer);
  WebpBuffer output;  // takes the writer's memory whatever happens below
  bool done = false;
  if (WebPPictureImportRGBA(&picture, rgba.data(), static_cast<int>(width * 4))) {
    picture.writer = WebPMemoryWrite;
    picture.custom_ptr = &writer;
    done = WebPEncode(&config, &picture) != 0;
  }
  const WebPEncodingError error = picture.error_code;
  WebPPictureFree(&picture);
  output.data = writer.mem;
  if (!done) return encode_failure(encoding_error_text(error));

  const std::span<const uint8_t> encoded(writer.mem, writer.size);
  try {
    if (auto stripped = core::strip_webp_metadata(encoded)) return std::move(*stripped);
    return std::vector<uint8_t>(encoded.begin(), encoded.end());
  } catch (const std::bad_alloc&) {
    return encode_failure("out of memory");
  }
}

core::Result<core::RgbaPixels> decode_webp(std::span<const uint8_t> bytes) {
  const core::Failure refused = core::fail("Not a WebP this build can decode.");
  WebPBitstreamFeatures features;
  if (WebPGetFeatures(bytes.data(), bytes.size(), &features) != VP8_STATUS_OK || features.has_animation) {
    return refused;
  }
  // The readers' one limit; libwebp's own largest canvas, a lossless 16384×16384, just meets it. What
  // a canvas within it needs is measured against free memory below: a few bytes of lossless data
  // can be a whole canvas of one colour.
  const uint64_t declared = uint64_t(features.width) * uint64_t(features.height);
  const std::string size = std::to_string(features.width) + "×" + std::to_string(features.height);
  if (declared > core::kMaxDecodedPixels) {
    return core::fail("Unsupported WebP: " + size + " is more than the 268,435,456 pixels this tool opens.");
  }
  // Two canvases live at once: a lossless one's ARGB and libwebp's pixels while decoding, then
  // libwebp's pixels and our copy of them.
  if (auto room = core::check_memory_for(declared * 8, "A " + size + " WebP"); !room) return core::fail(room.error());
  int width = 0;
  int height = 0;
  WebpBuffer decoded;
  decoded.data = features.has_alpha ? WebPDecodeRGBA(bytes.data(), bytes.size(), &width, &height)
                                    : WebPDecodeRGB(bytes.data(), bytes.size(), &width, &height);
  if (decoded.data == nullptr || width <= 0 || height <= 0) return refused;

  core::RgbaPixels out;
  out.width = static_cast<uint32_t>(features.width);
  out.height = static_cast<uint32_t>(features.height);
  const size_t count = size_t{out.width} * out.height;
  if (width != features.width || height != features.height) return refused;
  try {
    if (features.has_alpha) {
      out.rgba.assign(decoded.data, decoded.data + count * 4);
    } else {
      out.rgba.resize(count * 4);
      const uint8_t* rgb = decoded.data;
      uint8_t* p = out.rgba.data();
      for (size_t i = 0; i < count; ++i, rgb += 3, p += 4) {
        p[0] = rgb[0];
        p[1] = rgb[1];
        p[2] = rgb[2];
        p[3] = 255;
      }
    }
  } catch (const std::bad_alloc&) {
    return refused;
  }
  return out;
}

}  // namespace vantolin::codecs
