// Turning an RGBA8 image by whole degrees: bilinear sampling with colour weighted by alpha, so
// clear pixels lend no colour to the edge.
#include <cmath>

#include "vantolin-core/image/pipeline/rounding.h"
#include "vantolin-core/image/sheet/pack_steps.h"

namespace vantolin::core::sheet_detail {
namespace {

// Turns an image by walking the output pixels and looking up where each came from, so the result
// has no holes. `rotated_size` gives the bounding box of the turned rectangle;
// `rotate_rgba_degrees` allocates exactly that size, so a size asked for beforehand matches the
// image made later. Both images turn about their centres, and the area outside the source counts
// as transparent.
constexpr double kRadiansPerDegree = 0.017453292519943295;

std::uint32_t ceil_u32(double v) {
  const double c = std::ceil(v);
  if (!(c > 0)) return 0;
  return c >= 4294967295.0 ? 4294967295u : static_cast<std::uint32_t>(c);
}

}  // namespace

TurnedSize rotated_size(std::uint32_t width, std::uint32_t height, std::int32_t degrees) {
  const double a = degrees * kRadiansPerDegree;
  const double s = std::abs(std::sin(a)), c = std::abs(std::cos(a));
  const double w = width, h = height;
  // The small subtraction absorbs rounding in the sine and cosine: at 90° a side of 50 may come
  // out a hair above 50 and would be raised to 51. A 10×10 image at 45° measures 14.14 and gets
  // 15.
  return {ceil_u32(s * h + c * w - 1e-6), ceil_u32(c * h + s * w - 1e-6)};
}

RgbaImage rotate_rgba_degrees(std::span<const std::uint8_t> pixels, std::uint32_t width, std::uint32_t height,
                              std::int32_t degrees) {
  using pipeline_detail::round_half_up;
  const double a = degrees * kRadiansPerDegree;
  const double sn = std::sin(a), cs = std::cos(a);
  const TurnedSize size = rotated_size(width, height, degrees);
  RgbaImage out{std::vector<std::uint8_t>(std::size_t(size.width) * size.height * 4), size.width, size.height};
  const double half_w = double(size.width) / 2, half_h = double(size.height) / 2;
  const double src_half_w = double(width) / 2, src_half_h = double(height) / 2;
  const auto sample = [&](double x, double y) -> const std::uint8_t* {
    // Tested while still a double, because converting a negative value to an unsigned index is
    // undefined.
    if (x < 0 || y < 0 || x >= width || y >= height) return nullptr;
    return pixels.data() + (std::size_t(y) * width + std::size_t(x)) * 4;
  };
  for (std::uint32_t j = 0; j < size.height; ++j) {
    for (std::uint32_t i = 0; i < size.width; ++i) {
      const double dx = i + 0.5 - half_w;
      const double dy = j + 0.5 - half_h;
      // The inverse turn, with y pointing down. The half pixels convert between pixel centres and
      // indices: at 0° u equals i, fx is 0 and the pixel is copied unblended.
      const double u = cs * dx + sn * dy + src_half_w - 0.5;
      const double v = cs * dy - sn * dx + src_half_h - 0.5;
      const double x0 = std::floor(u), y0 = std::floor(v);
      const double fx = u - x0, fy = v - y0;
      const std::uint8_t* taps[4] = {sample(x0, y0), sample(x0 + 1, y0), sample(x0, y0 + 1), sample(x0 + 1, y0 + 1)};
      const double weights[4] = {(1 - fx) * (1 - fy), fx * (1 - fy), (1 - fx) * fy, fx * fy};
      double coverage = 0;
      double colour[3] = {0, 0, 0};
      for (int k = 0; k < 4; ++k) {
        // A missing tap adds nothing but its weight is not shared out, so coverage falls and the
        // edge fades.
        if (!taps[k]) continue;
        const double alpha = taps[k][3] / 255.0;
        coverage += weights[k] * alpha;
        for (int ch = 0; ch < 3; ++ch) colour[ch] += weights[k] * taps[k][ch] * alpha;
      }
      std::uint8_t* px = out.pixels.data() + (std::size_t(j) * size.width + i) * 4;
      if (!(coverage > 0)) continue;  // stays (0, 0, 0, 0)
      for (int ch = 0; ch < 3; ++ch) {
        // Dividing by coverage undoes the alpha weighting: half opaque red and half clear gives
        // 127.5 / 0.5 = 255 red, with only alpha halved.
        const double c = round_half_up(colour[ch] / coverage);
        px[ch] = c >= 255 ? 255 : static_cast<std::uint8_t>(c);
      }
      px[3] = pipeline_detail::round_byte(255 * coverage);
    }
  }
  return out;
}

}  // namespace vantolin::core::sheet_detail
