// Resizing a whole RGBA8 image through a throw-away pipeline cache, and the settings of an image
// that arrives with its own palette.
#include "vantolin-core/image/pipeline/whole_image.h"

#include "vantolin-core/image/pipeline/pipeline.h"
#include "vantolin-core/image/quantize/palette_text.h"

namespace vantolin::core {

Result<std::vector<std::uint8_t>> resize_rgba(std::vector<std::uint8_t> pixels, std::uint32_t width,
                                              std::uint32_t height, std::uint32_t new_width, std::uint32_t new_height) {
  if (new_width == width && new_height == height) return pixels;
  PipelineCache cache(std::move(pixels), width, height, zero_clock);
  Settings settings;
  settings.palette.enabled = false;
  settings.resize.enabled = true;
  settings.resize.width = new_width;
  settings.resize.height = new_height;
  Result<PipelineOutput> out = run_image_pipeline(cache, settings);
  if (!out) return fail(out.error());
  return *out->image;
}

Settings settings_for_palette(std::uint32_t width, std::uint32_t height,
                              std::optional<std::span<const std::uint8_t>> palette) {
  Settings s;
  s.resize.width = width;
  s.resize.height = height;
  const std::size_t entries = palette ? palette->size() / 4 : 0;
  if (entries == 0) return s;
  s.palette.enabled = true;
  s.palette.source = PaletteSource::Imported;
  s.palette.size = double(entries);
  std::size_t non_opaque = 0;
  bool all_clear = true;
  for (std::size_t e = 0; e < entries; ++e) {
    s.palette.fixedColors.push_back(format_palette_hex(*palette, e));
    const std::uint8_t a = (*palette)[e * 4 + 3];
    if (a != 255) {
      ++non_opaque;
      all_clear = all_clear && a == 0;
    }
  }
  // Binary keeps one fully clear entry; a partly clear one would turn opaque under it.
  s.alpha.mode = non_opaque <= 1 && all_clear ? AlphaMode::Binary : AlphaMode::Full;
  return s;
}

}  // namespace vantolin::core
