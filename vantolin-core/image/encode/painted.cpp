// Painted pixels back to file bytes in the source's indexed form, or as an RGBA PNG.
#include "vantolin-core/image/encode/painted.h"

#include <unordered_map>

#include "vantolin-core/image/io/png_writer.h"
#include "zorb/zorb.h"

namespace vantolin::core {

namespace {

constexpr std::uint8_t kPaintedPngLevel = 6;

std::uint32_t rgba_key(const std::uint8_t* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

// Each pixel's entry, or nothing when a pixel's four bytes are in no entry.
std::optional<std::vector<std::uint8_t>> palette_indices(std::span<const std::uint8_t> palette,
                                                         std::span<const std::uint8_t> painted, std::uint64_t count) {
  std::unordered_map<std::uint32_t, std::uint8_t> entry;
  // From the last entry down, so that of two equal entries the lower number stays.
  for (std::size_t e = palette.size() / 4; e-- > 0;) entry[rgba_key(&palette[e * 4])] = std::uint8_t(e);
  std::vector<std::uint8_t> out(count);
  for (std::uint64_t i = 0; i < count; ++i) {
    const auto it = entry.find(rgba_key(&painted[i * 4]));
    if (it == entry.end()) return std::nullopt;
    out[i] = it->second;
  }
  return out;
}

Result<PaintedImage> as_rgba_png(std::span<const std::uint8_t> painted, std::uint32_t width, std::uint32_t height) {
  auto bytes = encodeRgba8(painted, width, height, kPaintedPngLevel);
  if (!bytes) return fail(bytes.error());
  return PaintedImage{ImageFormat::Png, std::move(*bytes)};
}

}  // namespace

Result<PaintedImage> encode_painted_image(const SourceInfo& source, std::span<const std::uint8_t> painted,
                                          std::uint32_t width, std::uint32_t height) {
  if (source.sdf) {
    return fail(
        "this texture has an SDF alpha plane, which painting would leave behind its texels — edit it "
        "where the plane was made (Aseprite, or the zorb CLI)");
  }
  const std::uint64_t count = std::uint64_t{width} * height;
  if (!source.palette || painted.size() < count * 4) return as_rgba_png(painted, width, height);
  const std::size_t entries = source.palette->size() / 4;
  if (entries < 1 || entries > 256) return as_rgba_png(painted, width, height);
  const std::span<const std::uint8_t> palette(source.palette->data(), entries * 4);
  const auto indices = palette_indices(palette, painted, count);
  if (!indices) return as_rgba_png(painted, width, height);
  if (source.format == ImageFormat::Png) {
    auto bytes = encodeIndexed(*indices, palette, width, height, kPaintedPngLevel);
    if (!bytes) return fail(bytes.error());
    return PaintedImage{ImageFormat::Png, std::move(*bytes)};
  }
  if (source.format == ImageFormat::Zorb) {
    // A texture the ZORB writer refuses is still kept, as an RGBA PNG.
    if (auto bytes = zorb::encodeZorb(*indices, palette, width, height, std::nullopt)) {
      return PaintedImage{ImageFormat::Zorb, std::move(*bytes)};
    }
  }
  return as_rgba_png(painted, width, height);
}

}  // namespace vantolin::core
