// Big meshes drawn in spatial clusters: each material run's triangles reordered so that runs of
// consecutive triangles lie close together, with a box per cluster, so a view leaves out what
// falls wholly outside it or outside one side of a before/after view. A software rasteriser
// shades and sets up every triangle it is given, seen or not.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "vantolin-ui/view3d/draw_list.h"
#include "vantolin-ui/view3d/frame.h"
#include "vantolin-ui/view3d/records.h"

namespace vantolin::ui {

constexpr std::uint32_t kClusterTriangles = 512;
// Smaller meshes keep their order: a draw call per cluster would cost more than it saves.
constexpr std::uint32_t kClusteredFromTriangles = 4096;

struct MeshCluster {
  std::uint32_t first_index = 0;  // into the clustered index list
  std::uint32_t index_count = 0;
  float low[3] = {0, 0, 0}, high[3] = {0, 0, 0};
};

struct ClusteredIndices {
  std::vector<std::uint32_t> indices;  // each run's triangles, within the run's own range
  std::vector<MeshCluster> clusters;   // in index order, none across a run's end
};

// Empty for a small mesh, or one with an index past its vertices (it keeps its order).
ClusteredIndices cluster_mesh(const DrawMesh& mesh, const std::vector<MeshRun>& runs);

// The part of the picture a draw can reach, in normalised device coordinates.
struct ClipWindow {
  float x_low = -1, x_high = 1, y_low = -1, y_high = 1;
};

// Columns [x, x + width) of a view `view_width` × `view_height` pixels wide, with a margin of
// two pixels all round for anti-aliased edges.
ClipWindow clip_window(std::uint32_t x, std::uint32_t width, std::uint32_t view_width, std::uint32_t view_height);

// False only when every point of the box lands outside the window through `clip_from_model`
// (column-major); a box partly behind the eye, or one that does not project to finite points,
// counts as seen.
bool box_may_be_seen(const float low[3], const float high[3], const float* clip_from_model, const ClipWindow& window);

struct IndexRange {
  std::uint32_t first = 0, count = 0;
  friend bool operator==(const IndexRange&, const IndexRange&) = default;
};

// The index ranges of [first, first + count) left once clusters wholly outside the window are
// taken out, neighbours joined, in index order. The whole range when `clusters` does not tile it.
void seen_ranges(std::span<const MeshCluster> clusters, std::uint32_t first, std::uint32_t count,
                 const float* clip_from_model, const ClipWindow& window, std::vector<IndexRange>& out);

// projection × model_view, both column-major.
Mat4f clip_from_model(const Mat4f& projection, const Mat4f& model_view);

}  // namespace vantolin::ui
