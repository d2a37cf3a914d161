// The SDF alpha plane of a ZORB texture, made from an image's channel at the texture's size.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "sdf/sdf.h"
#include "vantolin-core/common/settings/sdf_settings.h"

namespace vantolin::core {

// With `bits`, the levels form the texture's SDF plane.
struct SdfPlaneBuild {
  std::vector<std::uint8_t> levels;  // one per plane texel, each below 2^bits
  std::uint8_t bits = 1;             // 1–3
  ::sdf::DistanceField field;        // the field the levels were made from
};

// The plane spans one plane texel each side of the edge; the settings' size, padding, spreads,
// edge and levels play no part. The caller passes source width × source height pixels.
SdfPlaneBuild make_sdf_plane(std::span<const std::uint8_t> rgba, std::uint32_t source_width,
                             std::uint32_t source_height, const SdfSettings& settings, std::uint32_t plane_width,
                             std::uint32_t plane_height);

}  // namespace vantolin::core
