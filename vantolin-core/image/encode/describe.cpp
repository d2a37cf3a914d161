// The one-line descriptions of written outputs.
#include "vantolin-core/image/encode/encode.h"
#include "vantolin-core/common/settings/float_text.h"

namespace vantolin::core {

// Turns the format and its settings into a short label. The caller passes which writer really ran,
// because the settings alone don't tell whether a PNG or TGA was written with its palette.
std::string setting_number_text(double value) { return plain_float_text(value); }

std::string describe_output(ImageFormat format, const OutputSettings& s, bool palette_writer) {
  switch (format) {
    case ImageFormat::Png:
      return std::string(palette_writer ? "indexed" : "RGBA") + " PNG, level " + setting_number_text(s.pngLevel);
    case ImageFormat::Tga:
      return std::string(palette_writer && s.tgaColorMapped ? "colour-mapped" : "true-colour") + " TGA" +
             (s.tgaRle ? ", RLE" : "");
    case ImageFormat::Jpeg: return "JPEG, quality " + setting_number_text(s.jpegQuality);
    case ImageFormat::Webp:
      // Quality is left out when lossless: with the smallest option this reads "WebP, lossless,
      // the smaller".
      return "WebP, " + (s.webpLossless ? std::string("lossless") : "quality " + setting_number_text(s.webpQuality)) +
             (s.webpSmallest ? ", the smaller" : "");
    case ImageFormat::Zorb: return "ZORB";
  }
  // Reached just for a value outside the enum.
  return {};
}

}  // namespace vantolin::core
