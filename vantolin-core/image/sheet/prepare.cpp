// Preparing one sprite for the sheet: its free turn, scale, size cap, trim and name stem.
#include <algorithm>
#include <cmath>

#include "vantolin-core/image/pipeline/whole_image.h"
#include "vantolin-core/image/sheet/pack_steps.h"
#include "vantolin-core/image/sheet_split/split_steps.h"

namespace vantolin::core::sheet_detail {
namespace {

// Turns one caller-owned RGBA8 image into an owned, named sprite ready for packing.
// `prepare_sprite` checks the buffer, picks the free turn, works out the final size from numbers
// alone and refuses an oversized one, and only then turns, resizes and trims the pixels. The scale
// applies to the turned size, and the trim offsets count in the turned and scaled image. A
// computed side is rounded and held to at least 1, so 30 pixels at 1 % give 1, not 0.
std::uint32_t scaled_side(double s, std::uint32_t side) {
  const double v = std::round(s * side);
  if (!(v >= 1)) return 1;
  return v >= 4294967295.0 ? 4294967295u : static_cast<std::uint32_t>(v);
}

bool is_separator(char c) { return c == '/' || c == '\\'; }

}  // namespace

std::string sprite_name_stem(std::string_view name) {
  // The last component, passing over empty and "." components as a path reader does.
  std::string_view last;
  bool found = false;
  std::size_t end = name.size();
  while (end > 0) {
    std::size_t start = end;
    while (start > 0 && !is_separator(name[start - 1])) --start;
    const std::string_view part = name.substr(start, end - start);
    if (!part.empty() && part != ".") {
      last = part;
      found = true;
      break;
    }
    // Steps over the separator, so "art/hero.png/" yields an empty part first and "hero.png" next.
    end = start == 0 ? 0 : start - 1;
  }
  // A name ending in ".." or made only of separators and dots has no usable stem and comes back
  // unchanged.
  if (!found || last == "..") return std::string(name);
  const std::size_t dot = last.rfind('.');
  // A leading dot starts no extension: ".hero" stays whole, while "hero.idle.png" loses only
  // ".png".
  if (dot == std::string_view::npos || dot == 0) return std::string(last);
  return std::string(last.substr(0, dot));
}

Result<PreparedSprite> prepare_sprite(const SpriteInput& sprite, const PackSettings& settings) {
  const std::uint64_t w0 = sprite.width, h0 = sprite.height;
  // The comparison with size / 4 comes first and bounds w0 * h0, so w0 * h0 * 4 cannot wrap and
  // match by accident.
  if (w0 == 0 || h0 == 0 || w0 * h0 > sprite.pixels.size() / 4 || sprite.pixels.size() != w0 * h0 * 4) {
    return fail(std::string(sprite.name) + ": its pixels do not match its size");
  }
  PreparedSprite out;
  std::uint32_t width = sprite.width, height = sprite.height;

  const std::int32_t angle =
      settings.rotateFree ? smallest_footprint_angle(sprite.pixels, width, height, settings.alphaThreshold) : 0;
  const TurnedSize turned = angle != 0 ? rotated_size(width, height, angle) : TurnedSize{width, height};

  double s = std::isfinite(settings.scale) && settings.scale > 0 ? settings.scale / 100 : 1;
  const std::uint32_t longest = std::max(turned.width, turned.height);
  // The cap only shrinks: a 400×200 sprite at 100 % with spriteMax 100 gets s = 0.25 and becomes
  // 100×50.
  if (settings.spriteMax != 0 && s * longest > settings.spriteMax) s = double(settings.spriteMax) / longest;
  const std::uint32_t new_w = scaled_side(s, turned.width), new_h = scaled_side(s, turned.height);
  // Refused before anything is turned or resampled: a 1000 % scale of a large image is tens of GB.
  if (std::uint64_t(new_w) * new_h > kMaxSpritePixels) {
    return fail(std::string(sprite.name) + ": at " + std::to_string(new_w) + "×" + std::to_string(new_h) +
                " it is more than the 268,435,456 pixels this tool makes: lower the scale or set spriteMax.");
  }

  std::vector<std::uint8_t> pixels;
  if (angle != 0) {
    RgbaImage r = rotate_rgba_degrees(sprite.pixels, width, height, angle);
    pixels = std::move(r.pixels);
    width = r.width;
    height = r.height;
  } else {
    pixels.assign(sprite.pixels.begin(), sprite.pixels.end());
  }
  Result<std::vector<std::uint8_t>> resized = resize_rgba(std::move(pixels), width, height, new_w, new_h);
  if (!resized) return fail(resized.error());
  pixels = std::move(*resized);
  width = new_w;
  height = new_h;

  out.source_width = width;
  out.source_height = height;
  if (settings.trim) {
    const FrameRect whole{0, 0, width, height};
    // A sprite with nothing above the threshold keeps its top-left pixel, so its size never
    // reaches 0×0.
    const FrameRect r =
        split_detail::visible_bounds(pixels, width, whole, settings.alphaThreshold).value_or(FrameRect{0, 0, 1, 1});
    if (r != whole) {
      pixels = crop_rgba_rect(pixels, width, r);
      width = r.width;
      height = r.height;
    }
    out.trim_x = r.x;
    out.trim_y = r.y;
  }
  out.name = sprite_name_stem(sprite.name);
  out.pixels = std::move(pixels);
  out.width = width;
  out.height = height;
  out.angle = angle;
  return out;
}

}  // namespace vantolin::core::sheet_detail
