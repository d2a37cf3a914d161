// A signed distance field measured on a fine grid over the output (nearest-sampled hard mask, or
// the sub-pixel edge of the coverage sampled bilinearly) and brought down to the output grid.
#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>

#include "sdf/distance_transforms.h"
#include "sdf/downscale.h"
#include "sdf/sdf.h"

namespace sdf {
namespace {

// Rounded half away from zero, saturating; NaN gives 0.
std::uint64_t round_to_u64(double v) {
  if (!(v > 0)) return 0;
  const double r = std::round(v);
  // The bound is 2^64, the first double past the 64-bit range. Converting a value that large is
  // undefined, so it must be caught before the cast.
  if (r >= 18446744073709551616.0) return std::numeric_limits<std::uint64_t>::max();
  return std::uint64_t(r);
}

// Guards sizes that are later used as divisors in plan_fine_grid and axis_samples.
std::uint64_t at_least_one(std::uint64_t v) { return v == 0 ? 1 : v; }

// The fine grid has n × n texels per output texel. The padded sizes count output texels, and
// `requested` is kept beside n so that the caller can tell when the cap lowered it.
struct FinePlan {
  std::uint64_t requested = 1;  // R
  std::uint64_t n = 1;
  std::uint64_t padded_width = 0, padded_height = 0;
};

// Picks n from the axis with the larger source-to-output ratio, so the other axis is sampled at
// least as finely. A 256 × 256 source going to 64 × 64 with upscale 2 requests 2 · 256 / 64 = 8; a
// padding of 4 makes the padded grid 72 × 72.
FinePlan plan_fine_grid(std::uint32_t w, std::uint32_t h, std::uint64_t ow, std::uint64_t oh, std::uint32_t padding,
                        std::uint32_t upscale) {
  const double u = double(std::clamp<std::uint32_t>(upscale, 1, 16));
  FinePlan plan;
  plan.requested =
      std::max<std::uint64_t>(1, round_to_u64(std::max(u * double(w) / double(ow), u * double(h) / double(oh))));
  plan.padded_width = ow + 2 * std::uint64_t(padding);
  plan.padded_height = oh + 2 * std::uint64_t(padding);
  const std::uint64_t pw = plan.padded_width, ph = plan.padded_height;
  // The sides are tested before their product, so the multiplication is reached only with factors
  // no larger than the cap.
  if (pw > kMaxFineTexels || ph > kMaxFineTexels || pw * ph > kMaxFineTexels) return plan;  // n stays 1
  // The largest n ≤ R with n² · PW · PH within the cap.
  const std::uint64_t texels = pw * ph;
  // The floating-point root is only a first guess and may be off by one after rounding; the
  // integer loops settle it. With a cap of 1000 and 100 padded texels the guess is 3, which stays,
  // since 16 · 100 is too many and 9 · 100 fits.
  auto n = std::uint64_t(std::sqrt(double(kMaxFineTexels) / double(texels)));
  while ((n + 1) * (n + 1) * texels <= kMaxFineTexels) ++n;
  while (n > 1 && n * n * texels > kMaxFineTexels) --n;
  plan.n = std::max<std::uint64_t>(1, std::min(plan.requested, n));
  return plan;
}

// Where the fine texels of one axis fall: in the padding, or at a source coordinate.
struct AxisSample {
  // The flag decides whether `source` counts. Padding samples still get a coordinate, outside the
  // image, which is clamped when the column tables are built but does not reach the result.
  bool padding = false;
  double source = 0;
};

// Maps fine texel centres to source coordinates for one axis. With n = 2, padding 1, output 4 and
// source 8 there are 12 fine texels: texel 0 lies at 0.25 − 1 = −0.75 and is padding, texel 2 lies
// at 0.25 and reads source coordinate 0.5.
std::vector<AxisSample> axis_samples(std::uint64_t fine, std::uint64_t n, std::uint32_t padding, std::uint64_t output,
                                     std::uint32_t source) {
  std::vector<AxisSample> out(fine);
  const double scale = double(source) / double(output);
  for (std::uint64_t i = 0; i < fine; ++i) {
    // Position in output texels, with zero at the corner of the unpadded image.
    const double o = (double(i) + 0.5) / double(n) - double(padding);
    out[i].padding = o < 0 || o >= double(output);
    out[i].source = o * scale;
  }
  return out;
}

// A whole texel coordinate clamped into 0 .. size − 1.
std::uint64_t clamp_index(double v, std::uint32_t size) {
  // The range is checked before the cast because converting a negative or too large double to an
  // unsigned integer is undefined. `size` must be at least 1, otherwise size − 1 wraps;
  // build_distance_field ensures this by replacing an empty source.
  if (!(v > 0)) return 0;
  if (v >= double(size - 1)) return size - 1;
  return std::uint64_t(v);
}

// Nearest source pixel per fine texel; padding is outside.
std::vector<std::uint8_t> hard_fine_mask(std::span<const float> coverage, std::uint32_t w, std::uint32_t h,
                                         const std::vector<AxisSample>& xs, const std::vector<AxisSample>& ys,
                                         float threshold) {
  std::vector<std::uint8_t> mask(xs.size() * ys.size());
  std::vector<std::uint64_t> column(xs.size());
  // The column lookup is the same for every row, so it is worked out once.
  for (std::size_t i = 0; i < xs.size(); ++i) column[i] = clamp_index(std::floor(xs[i].source), w);
  for (std::size_t j = 0; j < ys.size(); ++j) {
    std::uint8_t* out = mask.data() + j * xs.size();
    if (ys[j].padding) {
      std::fill(out, out + xs.size(), std::uint8_t{0});
      continue;
    }
    const float* row = coverage.data() + clamp_index(std::floor(ys[j].source), h) * w;
    // Coverage equal to the threshold counts as inside, the same rule coverage_seeds uses for its
    // mask. A NaN coverage fails the comparison and is outside.
    for (std::size_t i = 0; i < xs.size(); ++i) out[i] = !xs[i].padding && threshold <= row[column[i]] ? 1 : 0;
  }
  return mask;
}

// Bilinear taps around a source coordinate: the texel centres either side, clamped.
struct Taps {
  std::uint64_t lo = 0, hi = 0;
  double t = 0;
};

// Texel centres sit at half coordinates, hence the shift by 0.5. Source 2.25 gives p = 1.75, so
// texels 1 and 2 are blended with t = 0.75. At source 0.25 both taps clamp to texel 0 and the
// blend returns its value unchanged.
Taps taps_at(double source, std::uint32_t size) {
  const double p = source - 0.5;
  const double f = std::floor(p);
  return {clamp_index(f, size), clamp_index(f + 1, size), p - f};
}

// The source-resolution edge distance sampled onto the fine grid; padding lies w + h outside.
std::vector<float> sampled_edge_field(std::span<const float> field, std::uint32_t w, std::uint32_t h,
                                      const std::vector<AxisSample>& xs, const std::vector<AxisSample>& ys) {
  std::vector<float> out(xs.size() * ys.size());
  // w + h is longer than the image diagonal, so padding is farther out than any distance between
  // two source texels; the minus sign marks it as outside.
  const auto outside = float(-(double(w) + double(h)));
  std::vector<Taps> column(xs.size());
  for (std::size_t i = 0; i < xs.size(); ++i) column[i] = taps_at(xs[i].source, w);
  for (std::size_t j = 0; j < ys.size(); ++j) {
    float* dst = out.data() + j * xs.size();
    if (ys[j].padding) {
      std::fill(dst, dst + xs.size(), outside);
      continue;
    }
    const Taps ty = taps_at(ys[j].source, h);
    const float* r0 = field.data() + ty.lo * w;
    const float* r1 = field.data() + ty.hi * w;
    for (std::size_t i = 0; i < xs.size(); ++i) {
      if (xs[i].padding) {
        dst[i] = outside;
        continue;
      }
      const Taps& tx = column[i];
      const double top = double(r0[tx.lo]) * (1 - tx.t) + double(r0[tx.hi]) * tx.t;
      const double bottom = double(r1[tx.lo]) * (1 - tx.t) + double(r1[tx.hi]) * tx.t;
      dst[i] = float(top * (1 - ty.t) + bottom * ty.t);
    }
  }
  return out;
}

std::string lowered_note(std::uint64_t n, std::uint64_t requested) {
  return "upscale lowered: " + std::to_string(n) + "× the output instead of " + std::to_string(requested) +
         "×, to stay within " + std::to_string(kMaxFineTexels) + " high-resolution pixels";
}

}  // namespace

// A zero width or height in the settings means unset. With one side given, the other follows the
// source's aspect: a 200 × 100 source with width 64 gives 64 × 32. With both given the aspect is
// not kept. A very thin source cannot round down to a zero side. Padding is not included here.
FieldSize sdf_output_size(std::uint32_t source_width, std::uint32_t source_height, const SdfSettings& settings) {
  const double w = double(std::max<std::uint32_t>(source_width, 1));
  const double h = double(std::max<std::uint32_t>(source_height, 1));
  if (settings.width && settings.height) return {settings.width, settings.height};
  if (settings.width) return {settings.width, at_least_one(round_to_u64(h * double(settings.width) / w))};
  if (settings.height) return {at_least_one(round_to_u64(w * double(settings.height) / h)), settings.height};
  return {std::uint64_t(w), std::uint64_t(h)};
}

// The returned field is larger than sdf_output_size by the padding on both sides of each axis.
// `rgba` must hold width × height pixels, which build_distance_field asserts on the extracted
// coverage.
DistanceField compute_distance_field(std::span<const std::uint8_t> rgba, std::uint32_t width, std::uint32_t height,
                                     const SdfSettings& settings) {
  const std::vector<float> coverage = extract_mask(rgba, settings.channel, settings.invert);
  const FieldSize size = sdf_output_size(width, height, settings);
  return build_distance_field(coverage, width, height, size.width, size.height, settings.padding, settings);
}

// The lower limit keeps uncovered pixels, with coverage 0, outside for any setting. fmin and fmax
// ignore a NaN operand, so a NaN threshold becomes 1.
double threshold_used(double threshold) { return std::fmax(0.000001, std::fmin(1.0, threshold)); }

DistanceField build_distance_field(std::span<const float> coverage, std::uint32_t source_width,
                                   std::uint32_t source_height, std::uint64_t output_width, std::uint64_t output_height,
                                   std::uint32_t padding, const SdfSettings& settings) {
  // An empty source reads as one uncovered pixel.
  static const float kEmpty[1] = {0.0f};
  // One zero side is enough to replace both sides and the coverage, so that the three stay
  // consistent.
  if (source_width == 0 || source_height == 0) {
    coverage = kEmpty;
    source_width = source_height = 1;
  }
  const std::uint32_t w = source_width, h = source_height;
  assert(coverage.size() >= std::uint64_t(w) * h);
  const std::uint64_t ow = at_least_one(output_width), oh = at_least_one(output_height);
  const FinePlan plan = plan_fine_grid(w, h, ow, oh, padding, settings.upscale);
  const std::uint64_t n = plan.n;
  const std::uint64_t fw = plan.padded_width * n, fh = plan.padded_height * n;
  const float threshold = float(threshold_used(settings.threshold));
  const std::vector<AxisSample> xs = axis_samples(fw, n, padding, ow, w);
  const std::vector<AxisSample> ys = axis_samples(fh, n, padding, oh, h);

  std::vector<float> fine;
  if (settings.mask == SdfMask::Hard) {
    fine = signed_edt(hard_fine_mask(coverage, w, h, xs, ys, threshold), fw, fh);
  } else {
    // Here the edge is located at source resolution first and the resulting distances are
    // interpolated, whereas the hard path thresholds the nearest pixel for every fine texel.
    const CoverageSeeds edge = coverage_seeds(coverage, w, h, threshold);
    const std::vector<float> source_field = seeded_edge_distance(edge.mask, edge.seeds.flags, edge.seeds.records, w, h);
    std::vector<float> sampled = sampled_edge_field(source_field, w, h, xs, ys);
    std::vector<std::uint8_t> mask(sampled.size());
    // The mask is taken from the sign of the sampled distance, with zero inside, so it agrees with
    // the field. field_seeds needs that agreement, because checked_offset turns an offset of the
    // wrong sign into 0.
    for (std::size_t i = 0; i < sampled.size(); ++i) mask[i] = sampled[i] >= 0.0f ? 1 : 0;
    if (settings.method == SdfMethod::Exact) {
      // Only the mask goes on from here; distances run between fine texel centres and the
      // sub-texel offsets are dropped.
      fine = signed_edt(mask, fw, fh);
    } else {
      // Values in fine texels, so that the field's own offsets seed the fine edge.
      const auto s = float(double(ow) * double(n) / double(w));
      // seeded_edge_distance measures in fine texels while the sampled values are in source
      // pixels. For a 256-wide source, output 64 and n = 8 the factor is 64 · 8 / 256 = 2, so 1.5
      // source pixels become 3 fine texels. The scaling must come before field_seeds reads the
      // offsets.
      for (float& v : sampled) v *= s;
      const EdgeSeeds seeds = field_seeds(sampled, mask, fw, fh);
      fine = seeded_edge_distance(mask, seeds.flags, seeds.records, fw, fh);
    }
  }

  DistanceField out;
  // The fine values are in fine texels; downscale_field also divides by n, so the result is in
  // output texels, padding included.
  out.values = detail::downscale_field(fine, plan.padded_width, plan.padded_height, n, settings.downscale);
  out.width = plan.padded_width;
  out.height = plan.padded_height;
  out.upscale = n;
  // The lowered factor is reported as a note and the field is still returned.
  if (n < plan.requested) out.notes.push_back(lowered_note(n, plan.requested));
  return out;
}

}  // namespace sdf
