// The colour grade of the adjust settings and the darkening by baked AO and zenith maps.
#include "vantolin-core/image/adjust.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "foundation/ascii.h"
#include "vantolin-core/common/js_space.h"

namespace vantolin::core {

namespace {

// Rounded half up, then saturated to a byte (NaN gives 0).
std::uint8_t round_to_byte(double v) {
  // The fraction is compared instead of flooring v + 0.5, because that sum can itself round up:
  // the double just below 0.5 would give 1, where this gives 0.
  double f = std::floor(v);
  if (v - f >= 0.5) f += 1;
  // Negated so that NaN returns here too, before the cast, which is undefined for NaN.
  if (!(f > 0)) return 0;
  return f > 255 ? 255 : std::uint8_t(f);
}

// A clamp through which NaN passes unchanged; the byte conversion later turns it into 0.
double clamp_keep_nan(double v, double lo, double hi) { return v < lo ? lo : v > hi ? hi : v; }

// A copy with every visible, not skipped pixel graded.
template <class Skip>
std::vector<std::uint8_t> grade(std::span<const std::uint8_t> bytes, const AdjustSettings& adjust, Skip skip) {
  const AdjustParams params = AdjustParams::from_settings(adjust);
  std::vector<std::uint8_t> out(bytes.begin(), bytes.end());
  for (std::size_t i = 0; i + 4 <= out.size(); i += 4) {
    // The skip test receives a pixel or entry number, not a byte offset.
    if (out[i + 3] == 0 || skip(i / 4)) continue;
    params.apply(std::span<std::uint8_t, 4>(out.data() + i, 4));
  }
  return out;
}

}  // namespace

std::optional<std::array<std::uint8_t, 3>> parse_rgb_hex(std::string_view text) {
  std::string_view t = js_trim(text);
  if (!t.empty() && t.front() == '#') t.remove_prefix(1);
  if (t.size() != 6) return std::nullopt;
  std::array<std::uint8_t, 3> rgb{};
  for (std::size_t i = 0; i < 3; ++i) {
    const int hi = hex_digit_value(t[i * 2]), lo = hex_digit_value(t[i * 2 + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    rgb[i] = std::uint8_t(hi * 16 + lo);
  }
  return rgb;
}

bool adjust_is_neutral(const AdjustSettings& adjust) {
  // A NaN compares unequal to each of these numbers, so it counts as not neutral and the grade
  // runs.
  if (adjust.brightness != 0 || adjust.contrast != 0 || adjust.saturation != 1) return false;
  if (adjust.tintStrength == 0) return true;
  // Only six F digits parse to white.
  const auto tint = parse_rgb_hex(adjust.tint);
  // A tint that does not parse is not neutral either, although from_settings then grades with
  // white.
  return tint && *tint == std::array<std::uint8_t, 3>{255, 255, 255};
}

AdjustParams AdjustParams::from_settings(const AdjustSettings& adjust) {
  AdjustParams p;
  const double t = clamp_keep_nan(adjust.tintStrength, 0, 1);
  const auto tint = parse_rgb_hex(adjust.tint).value_or(std::array<std::uint8_t, 3>{255, 255, 255});
  // Blends from no tint (1) towards the tint colour by its strength: a byte of 51 at strength 0.5
  // gives 0.2 * 0.5 + 0.5 = 0.6.
  p.tr = tint[0] / 255.0 * t + (1 - t);
  p.tg = tint[1] / 255.0 * t + (1 - t);
  p.tb = tint[2] / 255.0 * t + (1 - t);
  const double c = clamp_keep_nan(adjust.contrast, -1, 1);
  // The two slopes meet at 1 for contrast 0: -1 gives 0 (flat grey), -0.5 gives 0.5, 0.5 gives 2.5
  // and 1 gives 4.
  p.k = c < 0 ? 1 + c : 1 + 3 * c;
  p.b = clamp_keep_nan(adjust.brightness, -1, 1);
  p.s = adjust.saturation > 0 ? adjust.saturation : 0;  // NaN gives 0
  return p;
}

void AdjustParams::apply(std::span<std::uint8_t, 4> pixel) const {
  double v[3];
  // Contrast pivots on 0.5, so middle grey holds still, and brightness is added afterwards so that
  // contrast does not scale it.
  for (int i = 0; i < 3; ++i) v[i] = (pixel[i] / 255.0 - 0.5) * k + 0.5 + b;
  if (s != 1) {
    // The weights sum to 1, so a grey pixel has y equal to its channels and saturation leaves it
    // grey; s of 0 turns every channel into y.
    const double y = (0.2126 * v[0] + 0.7152 * v[1]) + 0.0722 * v[2];
    for (double& c : v) c = (c - y) * s + y;
  }
  const double tint[3] = {tr, tg, tb};
  // Clamping waits until after the tint, so a channel pushed past 1 can still come back into
  // range: 1.5 times a tint of 0.5 is 0.75, stored as 191.
  for (int i = 0; i < 3; ++i) pixel[i] = round_to_byte(clamp_keep_nan(v[i] * tint[i], 0, 1) * 255);
}

std::optional<std::vector<std::uint8_t>> adjust_pixels(std::span<const std::uint8_t> pixels,
                                                       const AdjustSettings& adjust) {
  if (!adjust.enabled || adjust_is_neutral(adjust)) return std::nullopt;
  return grade(pixels, adjust, [](std::size_t) { return false; });
}

std::optional<std::vector<std::uint8_t>> adjust_palette(std::span<const std::uint8_t> palette,
                                                        const AdjustSettings& adjust, bool has_transparent,
                                                        std::size_t transparent_index) {
  if (!adjust.enabled || adjust_is_neutral(adjust)) return std::nullopt;
  return grade(palette, adjust, [&](std::size_t i) { return has_transparent && i == transparent_index; });
}

std::vector<std::uint8_t> apply_baked_maps(std::span<const std::uint8_t> pixels,
                                           std::optional<std::span<const std::uint8_t>> ao,
                                           std::optional<std::span<const std::uint8_t>> zenith, double ao_strength,
                                           double zenith_strength, double zenith_reach) {
  std::vector<std::uint8_t> out(pixels.begin(), pixels.end());
  if (!ao && !zenith) return out;
  const std::size_t n = pixels.size() / 4;
  // The pixel loop reads the planes without range checks, so this has to come first.
  if ((ao && ao->size() < n) || (zenith && zenith->size() < n)) {
    std::fputs("apply_baked_maps: a baked plane is shorter than the image\n", stderr);
    std::abort();
  }
  const double a = clamp_keep_nan(ao_strength, 0, 1);
  const double z = clamp_keep_nan(zenith_strength, 0, 1);
  // The lower limit of -0.9 keeps the divisor r + 1 below at 0.1 or more.
  const double r = clamp_keep_nan(zenith_reach, -0.9, 1);
  // The darkening per zenith byte: 1 - z * smoothstep of how far the normal falls below the reach.
  std::array<float, 256> curve{};
  for (int v = 0; v < 256; ++v) {
    // Undoes the zenith encoding of the bake: byte 0 is -1 (facing down) and 255 is 1 (facing up).
    const double x = 2.0 * v / 255 - 1;
    // u is 0 at the reach and 1 for a normal facing straight down. With r = 0 and z = 0.5, byte 0
    // gives u = 1 and a factor of 0.5, while bytes of 128 and above keep 1.
    double u = (r - x) / (r + 1);
    u = u > 0 ? std::min(u, 1.0) : 0;  // NaN gives 0
    curve[v] = float(1 - (3 - 2 * u) * (z * u * u));
  }
  for (std::size_t i = 0; i < n; ++i) {
    // Strength fades the plane towards 1: an AO byte of 51 at strength 0.5 gives 0.1 + 0.5 = 0.6.
    const double occlusion = ao ? (*ao)[i] * a / 255 + (1 - a) : 1;
    const double f = zenith ? (ao ? double(curve[(*zenith)[i]]) * occlusion : double(curve[(*zenith)[i]])) : occlusion;
    if (f == 1) continue;
    for (int c = 0; c < 3; ++c) out[i * 4 + c] = round_to_byte(out[i * 4 + c] * f);
  }
  return out;
}

}  // namespace vantolin::core
