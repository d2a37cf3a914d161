// The ZORB SDF alpha plane: plane levels from an image's channel at the plane's size.
#include "vantolin-core/image/sdf/sdf_plane.h"

#include <algorithm>

namespace vantolin::core {

SdfPlaneBuild make_sdf_plane(std::span<const std::uint8_t> rgba, std::uint32_t source_width,
                             std::uint32_t source_height, const SdfSettings& settings, std::uint32_t plane_width,
                             std::uint32_t plane_height) {
  const std::vector<float> coverage = ::sdf::extract_mask(rgba, settings.channel, settings.invert);
  ::sdf::PlaneLevels built =
      ::sdf::plane_levels(coverage, source_width, source_height, settings, plane_width, plane_height);
  SdfPlaneBuild out;
  out.levels = std::move(built.levels);
  out.bits = std::clamp<std::uint8_t>(settings.plane_bits, 1, 3);
  out.field = std::move(built.field);
  return out;
}

}  // namespace vantolin::core
