// Conversions between straight RGBA8 pixels and the premultiplied float planes of the resampler.
#include <algorithm>
#include <array>
#include <cassert>
#include <memory>
#include <vector>

#include "vantolin-core/image/colour/srgb.h"
#include "vantolin-core/image/pipeline/rounding.h"
#include "vantolin-core/image/pipeline/stage_ops.h"

namespace vantolin::core {

namespace {

using pipeline_detail::round_byte;

// One pixel's alpha, and one of its colours, through the plane and back: the same sums as
// rgba8_to_plane and plane_to_rgba8 below, so the bytes match theirs exactly.
struct RoundTrip {
  const std::array<float, 256>& table;
  bool linear;

  static std::uint8_t alpha(std::uint8_t a8) {
    const double a = float(double(a8) / 255);
    if (!(a > 0)) return 0;
    return a >= 1 ? 255 : round_byte(a * 255);
  }
  // 0 when the alpha rounds to 0: such a pixel comes back clear.
  std::uint8_t colour(std::uint8_t c8, std::uint8_t a8) const {
    if (alpha(a8) == 0) return 0;
    const double straight = double(a8) / 255;
    const double premultiplied = float((linear ? double(table[c8]) : double(c8) / 255) * straight);
    double v = premultiplied / double(float(straight));
    if (linear) v = srgb_encode(v);
    if (!(v > 0)) v = 0;
    if (v > 1) v = 1;
    return round_byte(v * 255);
  }
};

}  // namespace

namespace {

// Each (alpha, colour) byte pair's premultiplied value, float(colour * alpha) with both as
// doubles (colour through the sRGB-to-linear table when linear), and each alpha's own value.
struct ByteValues {
  std::vector<float> premultiplied;  // [alpha * 256 + colour]
  std::array<float, 256> alpha;

  explicit ByteValues(bool linear) : premultiplied(256 * 256) {
    const auto& table = srgb_to_linear_table();
    std::array<double, 256> colour;
    for (int v = 0; v < 256; ++v) colour[std::size_t(v)] = linear ? double(table[std::size_t(v)]) : double(v) / 255;
    for (int a = 0; a < 256; ++a) {
      const double straight = double(a) / 255;
      alpha[std::size_t(a)] = float(straight);
      for (int v = 0; v < 256; ++v) premultiplied[std::size_t(a * 256 + v)] = float(colour[std::size_t(v)] * straight);
    }
  }

  void row(const std::uint8_t* in, std::uint64_t n, float* out) const {
    for (std::uint64_t i = 0; i < n; ++i, in += 4, out += 4) {
      const float* by_colour = premultiplied.data() + std::size_t(in[3]) * 256;
      out[0] = by_colour[in[0]];
      out[1] = by_colour[in[1]];
      out[2] = by_colour[in[2]];
      out[3] = alpha[in[3]];
    }
  }
  void alpha_row(const std::uint8_t* in, std::uint64_t n, float* out) const {
    for (std::uint64_t i = 0; i < n; ++i, in += 4) out[i] = alpha[in[3]];
  }
};

}  // namespace

RgbaPlane rgba8_to_plane(std::span<const std::uint8_t> pixels, std::uint64_t width, std::uint64_t height, bool linear) {
  const std::uint64_t n = width * height;
  assert(pixels.size() >= n * 4);
  RgbaPlane plane{std::vector<float>(n * 4), width, height};
  ByteValues(linear).row(pixels.data(), n, plane.values.data());
  return plane;
}

PlaneRows rgba8_rows(std::span<const std::uint8_t> pixels, std::uint64_t width, std::uint64_t height, bool linear) {
  assert(pixels.size() >= width * height * 4);
  auto values = std::make_shared<const ByteValues>(linear);
  const std::uint8_t* base = pixels.data();
  PlaneRows rows{width, height, [values, base, width](std::uint64_t y, float* scratch) {
                   values->row(base + y * width * 4, width, scratch);
                   return static_cast<const float*>(scratch);
                 }};
  rows.alpha = [values, base, width](std::uint64_t y, float* scratch) {
    values->alpha_row(base + y * width * 4, width, scratch);
    return static_cast<const float*>(scratch);
  };
  return rows;
}

namespace {

// round_byte for 0 <= x <= 255, where the floor is the truncation (no call to floor).
inline std::uint8_t round_unit_byte(double x) {
  const double f = double(std::int32_t(x));
  return std::uint8_t(x - f >= 0.5 ? f + 1 : f);
}

}  // namespace

std::vector<std::uint8_t> plane_to_rgba8(const RgbaPlane& plane, bool linear) {
  const std::uint64_t n = plane.width * plane.height;
  std::vector<std::uint8_t> out(n * 4, 0);
  const float* in = plane.values.data();
  std::uint8_t* px = out.data();
  for (std::uint64_t i = 0; i < n; ++i, in += 4, px += 4) {
    const double a = in[3];
    if (!(a > 0)) continue;
    const std::uint8_t alpha = a >= 1 ? 255 : round_unit_byte(a * 255);
    if (alpha == 0) continue;
    for (int c = 0; c < 3; ++c) {
      double v = double(in[c]) / a;
      if (linear) v = srgb_encode(v);
      if (!(v > 0)) v = 0;  // NaN too
      if (v > 1) v = 1;
      px[c] = round_unit_byte(v * 255);
    }
    px[3] = alpha;
  }
  return out;
}

std::optional<std::vector<std::uint8_t>> plane_round_trip(std::span<const std::uint8_t> pixels, bool linear) {
  const RoundTrip trip{srgb_to_linear_table(), linear};
  const std::size_t n = pixels.size() / 4;
  std::array<bool, 256> held{};
  for (std::size_t i = 0; i < n; ++i) held[pixels[i * 4 + 3]] = true;
  // A row of 256 answers per alpha held when that is fewer sums than three per pixel.
  std::array<std::uint8_t, 256> alphas{};
  std::vector<std::uint8_t> rows;
  std::size_t held_count = 0;
  for (int a = 0; a < 256; ++a) held_count += held[std::size_t(a)];
  if (held_count * 256 <= n * 3) {
    rows.resize(256 * 256);
    for (int a = 0; a < 256; ++a) {
      if (!held[std::size_t(a)]) continue;
      alphas[std::size_t(a)] = RoundTrip::alpha(std::uint8_t(a));
      for (int c = 0; c < 256; ++c) rows[std::size_t(a * 256 + c)] = trip.colour(std::uint8_t(c), std::uint8_t(a));
    }
  }
  auto convert = [&](const std::uint8_t* in, std::uint8_t* out) {
    if (!rows.empty()) {
      const std::uint8_t* row = &rows[std::size_t(in[3]) * 256];
      out[0] = row[in[0]];
      out[1] = row[in[1]];
      out[2] = row[in[2]];
      out[3] = alphas[in[3]];
    } else {
      for (int c = 0; c < 3; ++c) out[c] = trip.colour(in[c], in[3]);
      out[3] = RoundTrip::alpha(in[3]);
    }
  };
  // Pixels are only copied from the first one that changes.
  std::size_t first = 0;
  std::uint8_t px[4];
  for (; first < n; ++first) {
    convert(&pixels[first * 4], px);
    if (!std::equal(px, px + 4, &pixels[first * 4])) break;
  }
  if (first == n) return std::nullopt;
  std::vector<std::uint8_t> out(n * 4);
  std::copy_n(pixels.begin(), first * 4, out.begin());
  for (std::size_t i = first; i < n; ++i) convert(&pixels[i * 4], &out[i * 4]);
  return out;
}

}  // namespace vantolin::core
