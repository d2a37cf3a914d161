// Signed distance fields from one channel of an RGBA8 image: the field itself, its grey samples,
// the levels of a distance-field alpha plane, an alpha-tested preview and a grey view.
// Pure functions of their arguments; none of them fails.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "sdf/sdf_settings.h"

namespace sdf {

// Distances in output texels, positive inside the shape, row-major; padding included.
struct DistanceField {
  std::vector<float> values;
  std::vector<std::string> notes;  // for the user
  std::uint64_t width = 0;
  std::uint64_t height = 0;
  std::uint64_t upscale = 1;  // fine-grid texels per output texel actually used
};

struct GreyField {
  std::vector<std::uint16_t> samples;  // one per texel; 8-bit samples stay below 256
  std::uint64_t width = 0;
  std::uint64_t height = 0;
  bool sixteen_bit = false;
};

struct PlaneLevels {
  std::vector<std::uint8_t> levels;  // one per texel, each below 2^bits
  DistanceField field;
};

struct FieldSize {
  std::uint64_t width = 0;
  std::uint64_t height = 0;
};

struct RgbaImage {
  std::vector<std::uint8_t> pixels;
  std::uint64_t width = 0;
  std::uint64_t height = 0;
};

// Fine grids are capped at this many texels; the upscale is lowered to stay within it.
inline constexpr std::uint64_t kMaxFineTexels = std::uint64_t{1} << 24;

// The coverage threshold a field is made with: the setting held to 0.000001..1 (a NaN reads as 1).
double threshold_used(double threshold);

// Coverage 0..1 per whole pixel of the buffer (bytes / 4 values) from one channel.
std::vector<float> extract_mask(std::span<const std::uint8_t> rgba, SdfChannel channel, bool invert);

// The field's size before padding: the settings' width and height, one of them following the
// source's aspect, or the source size.
FieldSize sdf_output_size(std::uint32_t source_width, std::uint32_t source_height, const SdfSettings& settings);

// The caller passes at least width × height × 4 bytes.
DistanceField compute_distance_field(std::span<const std::uint8_t> rgba, std::uint32_t width, std::uint32_t height,
                                     const SdfSettings& settings);

// `coverage` holds source width × source height values; output sizes of 0 count as 1.
DistanceField build_distance_field(std::span<const float> coverage, std::uint32_t source_width,
                                   std::uint32_t source_height, std::uint64_t output_width, std::uint64_t output_height,
                                   std::uint32_t padding, const SdfSettings& settings);

// Grey samples: the edge at `edge`, the inside spread up to the top level, the outside to 0.
GreyField quantize_distance_field(const DistanceField& field, const SdfSettings& settings);

// A plane spanning one output texel on each side of the edge, at the given size, no padding.
PlaneLevels plane_levels(std::span<const float> coverage, std::uint32_t source_width, std::uint32_t source_height,
                         const SdfSettings& settings, std::uint64_t output_width, std::uint64_t output_height);

// The field alpha-tested at `threshold`, smoothed over ±`softness`, shown `zoom` times larger.
RgbaImage render_sdf_preview(std::span<const float> values, std::uint64_t width, std::uint64_t height,
                             std::uint32_t zoom, float threshold, float softness);

// One opaque grey pixel per sample (a 16-bit sample shows its high byte).
std::vector<std::uint8_t> grey_field_to_rgba(const GreyField& grey);

}  // namespace sdf
