// UV vertex edits in whole texels: snapping to texel corners or centres, constraining a
// drag, and the selection helpers the editor's drag and tools use.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <vector>

#include "vantolin-core/model/qesh/uv.h"
#include "vantolin-core/model/qesh/uv_transform.h"

namespace vantolin::core {

enum class SnapMode : std::uint8_t { Free = 0, Corner = 1, Centre = 2 };

// JavaScript's Math.round: halves go up, and −0.5 ≤ x < 0 gives −0.
double js_round(double x);

// Snaps the vertices (repeats allowed) onto the texel lattice of a (width, height) texture,
// clamped to ±limit; the number of vertices whose UV changed.
std::uint64_t snap_to_texels(UvMap& map, std::span<const std::uint64_t> selection, SnapMode mode,
                             std::optional<std::array<double, 2>> size, double limit = UV_LIMIT);

enum class DragAxes : std::uint8_t { UOnly = 0, VOnly = 1, Both = 2 };

struct DragConstraint {
  std::optional<std::array<double, 2>> texture_size;  // width, height
  std::optional<UvBounds> bounds;                     // of the dragged vertices before the drag
  std::array<double, 2> anchor{0, 0};                 // grabbed point before the drag
  std::array<double, 2> offset{0, 0};                 // raw (du, dv)
  bool whole_texels = false;                          // pixels move with the UVs
  SnapMode snap_mode = SnapMode::Free;
  DragAxes axes = DragAxes::Both;
};

// The drag offset rounded to whole texels (or the grabbed point snapped), locked to an axis,
// and clamped so that the dragged box stays within ±limit.
std::array<double, 2> constrain_drag_offset(const DragConstraint& drag, double limit = UV_LIMIT);

std::set<std::uint32_t> islands_of_vertices(std::span<const std::uint32_t> vertex_island,
                                            const std::set<std::uint64_t>& vertices);

struct SelectionSnapshot {
  std::optional<UvBounds> bounds;
  std::vector<std::uint32_t> vertex_ids;  // ascending
  std::vector<float> uvs;                 // two per vertex
  bool operator==(const SelectionSnapshot&) const = default;
};

// The vertices' UVs and their bounds (NaN ignored; none for an empty set).
SelectionSnapshot selection_snapshot(std::span<const float> vertex_uvs, const std::set<std::uint64_t>& vertices);

// Every vertex of the vertex's island, the vertex itself included.
std::set<std::uint64_t> island_vertices(const UvMap& map, std::uint64_t vertex);

}  // namespace vantolin::core
