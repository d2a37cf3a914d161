// Distances to levels: the grey samples of an SDF texture and the levels of an SDF alpha plane.
#include <algorithm>
#include <cmath>

#include "sdf/sdf.h"

namespace sdf {
namespace {

// floor(v · top + 0.5) of v clamped to 0..1, at most `top`; NaN gives 0.
std::uint64_t level_of(double v, std::uint64_t top) {
  if (!(v > 0)) return 0;
  // Halves round up: 0.5 with a top of 3 gives floor(1.5 + 0.5) = 2.
  const double level = std::floor(std::min(v, 1.0) * double(top) + 0.5);
  return std::min<std::uint64_t>(top, std::uint64_t(level));
}

}  // namespace

GreyField quantize_distance_field(const DistanceField& field, const SdfSettings& settings) {
  const bool sixteen = settings.output == SdfOutput::Grey16;
  const std::uint64_t full = sixteen ? 65536 : 256;
  // A level count below 2 or above the sample range selects the full range, which also keeps `top`
  // at 1 or more for the division below.
  const std::uint64_t count = settings.levels >= 2 && settings.levels <= full ? settings.levels : full;
  const std::uint64_t top = count - 1;
  const double scale = sixteen ? 65535.0 : 255.0;
  // NaN has to be replaced first, since clamp would pass it through.
  const double e = std::clamp(std::isnan(settings.edge) ? 0.0 : settings.edge, 0.0, 1.0);
  // The floor avoids dividing by zero, and fmax also turns a NaN range into this minimum.
  const double inside = std::fmax(settings.inside, 0.000001);
  const double outside = std::fmax(settings.outside, 0.000001);

  GreyField out{std::vector<std::uint16_t>(field.values.size()), field.width, field.height, sixteen};
  for (std::size_t i = 0; i < field.values.size(); ++i) {
    const double d = field.values[i];
    // Two straight pieces meet at the edge value e: `inside` maps to 1, 0 to e and −`outside` to
    // 0. With e = 0.5 and both ranges 4, a distance of 2 gives 0.75.
    const double t = d >= 0 ? d * (1 - e) / inside + e : d * e / outside + e;
    const std::uint64_t level = level_of(t, top);
    // Spreads the levels over the whole sample range: four levels in 8 bits become 0, 85, 170 and
    // 255.
    const double sample = std::floor(double(level) * scale / double(top) + 0.5);
    out.samples[i] = std::uint16_t(std::min(65535.0, sample));
  }
  return out;
}

// The field is built with padding 0 whatever the settings say, so the levels match the output size
// exactly.
PlaneLevels plane_levels(std::span<const float> coverage, std::uint32_t source_width, std::uint32_t source_height,
                         const SdfSettings& settings, std::uint64_t output_width, std::uint64_t output_height) {
  PlaneLevels out;
  out.field = build_distance_field(coverage, source_width, source_height, output_width, output_height, 0, settings);
  const unsigned bits = std::clamp<unsigned>(settings.plane_bits, 1, 3);
  const std::uint64_t top = (1u << bits) - 1;
  out.levels.resize(out.field.values.size());
  // Distances of −1 to 1 output texels span the levels, with the edge in the middle: at 3 bits, −1
  // gives 0, 0 gives 4 and 1 gives 7.
  for (std::size_t i = 0; i < out.levels.size(); ++i)
    out.levels[i] = std::uint8_t(level_of(double(out.field.values[i]) * 0.5 + 0.5, top));
  return out;
}

}  // namespace sdf
