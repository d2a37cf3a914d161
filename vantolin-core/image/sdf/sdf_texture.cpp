// The SDF texture: an image's distance field quantised to grey samples and written as a PNG.
#include "vantolin-core/image/sdf/sdf_texture.h"

#include <cassert>
#include <string>

#include "vantolin-core/image/io/image_limits.h"
#include "vantolin-core/image/io/png_writer.h"
#include "foundation/number_text.h"

namespace vantolin::core {

Result<GeneratedSdf> generate_sdf(std::span<const std::uint8_t> rgba, std::uint32_t width, std::uint32_t height,
                                  const SdfSettings& settings) {
  if (width == 0 || height == 0 || rgba.size() / 4 / width < height) return fail("SDF: the image has no pixels.");
  if (Result<void> fits = check_sdf_field_size(width, height, settings); !fits) return fail(fits.error());
  GeneratedSdf out;
  out.field = ::sdf::compute_distance_field(rgba, width, height, settings);
  out.grey = ::sdf::quantize_distance_field(out.field, settings);
  auto png = encode_grey_png(out.grey);
  if (!png) return fail(png.error());
  out.png = std::move(*png);
  return out;
}

Result<void> check_sdf_field_size(std::uint32_t width, std::uint32_t height, const SdfSettings& settings) {
  // Padding and sizes come from settings and recipe files: refuse a field too large to hold
  // before anything is allocated.
  const ::sdf::FieldSize size = ::sdf::sdf_output_size(width, height, settings);
  const std::uint64_t padded_w = size.width + 2 * std::uint64_t(settings.padding);
  const std::uint64_t padded_h = size.height + 2 * std::uint64_t(settings.padding);
  if (padded_w > kMaxDecodedPixels || padded_h > kMaxDecodedPixels || padded_w * padded_h > kMaxDecodedPixels) {
    return fail("SDF: a " + std::to_string(padded_w) + "×" + std::to_string(padded_h) + " field is more than the " +
                format_thousands(kMaxDecodedPixels) + " texels this tool makes.");
  }
  return {};
}

Result<std::vector<std::uint8_t>> encode_grey_png(const ::sdf::GreyField& grey) {
  assert(grey.width <= UINT32_MAX && grey.height <= UINT32_MAX);
  return encodeGrey(grey.samples, std::uint32_t(grey.width), std::uint32_t(grey.height), grey.sixteen_bit, 6);
}

}  // namespace vantolin::core
