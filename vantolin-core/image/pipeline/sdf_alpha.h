// Fitting the run's SDF alpha plane to the final image, its note, and the alpha it gives.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "vantolin-core/image/pipeline/cache.h"
#include "vantolin-core/common/settings/sdf_settings.h"

namespace vantolin::core::pipeline_detail {

struct SdfPlaneRun {
  SharedSdfPlane plane;  // the made plane (working size) or the source's (source size)
  std::uint64_t width = 0;
  std::uint64_t height = 0;
  bool made = false;  // made from the settings in this run, not read from the source
  bool opaque = false;
  SdfChannel channel = SdfChannel::Alpha;
  std::span<const std::string> field_notes;
};

struct PlaneFit {
  SharedSdfPlane plane;  // at the final size; none when alpha mode Opaque drops it
  std::optional<std::string> note;
};

PlaneFit fit_sdf_plane(const SdfPlaneRun& run, std::uint64_t resized_width, std::uint64_t resized_height,
                       const CropBox& crop, std::uint64_t final_width, std::uint64_t final_height);

// 255 for each level in the upper half of the plane's range, else 0.
std::vector<std::uint8_t> plane_alpha_mask(const zorb::SdfPlane& plane);
// A copy of the RGBA8 image whose alpha comes from the plane's levels (as far as they reach).
std::vector<std::uint8_t> with_plane_alpha(std::span<const std::uint8_t> image, const zorb::SdfPlane& plane);

}  // namespace vantolin::core::pipeline_detail
