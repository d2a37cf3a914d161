// Opening an image file by its content: the image kinds, the decoded record and its description.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/result.h"
#include "vantolin-core/image/io/hdr_image.h"
#include "vantolin-core/image/io/tga.h"
#include "zorb/zorb.h"

namespace vantolin::core {

enum class ImageFormat : uint8_t { Png = 0, Tga = 1, Jpeg = 2, Webp = 3, Zorb = 4 };

// "PNG", "TGA", "JPEG", "WebP", "ZORB".
std::string_view image_format_name(ImageFormat format);

// The facts about the file an image came from.
struct SourceInfo {
  ImageFormat format = ImageFormat::Png;
  uint8_t colour_type = 6;  // PNG terms: 0 grey, 2 RGB, 3 indexed, 4 grey+alpha, 6 RGBA
  uint8_t bit_depth = 8;
  std::optional<std::vector<uint8_t>> palette;  // RGBA entries
  std::optional<std::vector<uint8_t>> indices;  // present exactly with the palette
  std::optional<zorb::SdfPlane> sdf;
  std::optional<TgaInfo> tga;
  std::optional<bool> webp_lossless;
  std::optional<uint8_t> zorb_encoding;
  bool zorb_has_transparency = false;
  uint8_t zorb_transparent_index = 0;
  std::vector<std::string> colour_chunks;
  std::vector<std::string> warnings;
};

// A decoded image file: straight-alpha 8-bit RGBA and its source facts.
struct DecodedImage {
  std::vector<uint8_t> rgba;
  SourceInfo source;
  uint32_t width = 0;
  uint32_t height = 0;
};

// What an external decoder hands back: RGBA8 pixels, rows top to bottom.
struct RgbaPixels {
  std::vector<uint8_t> rgba;
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<std::string> warnings;  // what the decoder worked around, in the user's words
};

// The decoders of the kinds the core has no reader of its own for; implementations hold no state.
class ImageDecoders {
 public:
  virtual ~ImageDecoders() = default;
  // `format` is Jpeg or Webp.
  virtual Result<RgbaPixels> decode(std::span<const uint8_t> bytes, ImageFormat format) const = 0;
  virtual Result<HdrImage> read_exr(std::span<const uint8_t> bytes) const = 0;
};

// The kind of a file by its bytes; the name only decides a headerless TGA.
std::optional<ImageFormat> sniff_image_format(std::span<const uint8_t> bytes, std::string_view name);

Result<DecodedImage> decode_image_bytes(std::span<const uint8_t> bytes, std::string_view name,
                                        const ImageDecoders& decoders);

// The one-line description shown in Images and printed by image.info.
std::string describe_source_image(const SourceInfo& source);

}  // namespace vantolin::core
