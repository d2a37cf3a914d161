// Mirroring one half of a UV selection onto the other: partners found near each kept
// vertex's mirror image, vertices near the line put onto it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <tuple>
#include <vector>

#include "foundation/result.h"
#include "vantolin-core/model/qesh/uv.h"

namespace vantolin::core {

enum class MirrorAxis : std::uint8_t { U = 0, V = 1 };  // the line is u = line, or v = line

struct MirrorOptions {
  std::optional<double> line;  // 0.5 when absent
  double tolerance = 0;        // UV units
  MirrorAxis axis = MirrorAxis::U;
  bool from_high = false;  // keep the side above the line
};

struct MirrorReport {
  std::uint64_t pairs = 0;
  std::uint64_t on_line = 0;
  std::uint64_t unpaired = 0;
  std::uint64_t moved = 0;
  double max_shift = 0;
  std::uint64_t out_of_range = 0;  // writes refused: not finite, or beyond ±limit
  bool operator==(const MirrorReport&) const = default;
};

// Candidate (low vertex, high vertex, distance of the high one from the low one's image).
using MirrorCandidate = std::tuple<std::uint64_t, std::uint64_t, double>;

// The up to four nearest high vertices within the tolerance of each low vertex's image.
std::vector<MirrorCandidate> mirror_partners(const UvMap& map, std::span<const std::uint64_t> low,
                                             std::span<const std::uint64_t> high, MirrorAxis axis, double line,
                                             double tolerance);

// Writes (axis value, other value) unless it would leave ±limit or not be finite (counted in
// out_of_range); counts the move and its length in the report.
bool set_mirrored_uv(UvMap& map, std::uint64_t vertex, double axis_value, double other_value, MirrorAxis axis,
                     MirrorReport& report, double limit = UV_LIMIT);

// A message for a tolerance that is not a distance or a line that is not a coordinate.
Result<MirrorReport> mirror_uvs(UvMap& map, std::span<const std::uint64_t> selection, const MirrorOptions& options,
                                double limit = UV_LIMIT);

}  // namespace vantolin::core
