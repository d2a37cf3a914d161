// A view's draws: material runs of a mesh, the per-draw uniform records and the draw commands,
// in node, instance and run order.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "vantolin-ui/view3d/frame.h"

namespace vantolin::ui {

// Consecutive triangles of one material.
struct MeshRun {
  std::uint32_t first_triangle = 0;
  std::uint32_t triangle_count = 0;
  std::uint16_t material = 0;
  friend bool operator==(const MeshRun&, const MeshRun&) = default;
};

std::vector<MeshRun> mesh_runs(const DrawMesh& mesh);

// Bytes between per-draw records: 208 rounded up to the device's uniform offset alignment.
std::uint64_t draw_stride(std::uint64_t offset_alignment);

struct TextureRef {
  std::uint64_t key = 0;
  SamplerKey sampler;
};

// Pipelines: 0 cull back faces, 1 cull front faces, 2 no culling, 3 wireframe lines.
struct DrawCommand {
  std::optional<TextureRef> texture;
  std::uint64_t mesh_id = 0;
  std::uint8_t pipeline = 0;
  std::uint32_t uniform_offset = 0;
  std::uint32_t first_index = 0;
  std::uint32_t index_count = 0;
};

struct ViewDraws {
  std::vector<DrawCommand> commands;
  std::vector<std::uint8_t> records;  // one DrawUniform per command, `stride` apart
};

// The material a run draws with when its node has none at that index.
DrawMaterial default_view_material();

// The runs of the view's uploaded mesh of this id; null when it is not uploaded.
using UploadedRuns = std::function<const std::vector<MeshRun>*(std::uint64_t mesh_id)>;

ViewDraws build_view_draws(const SingleViewFrame& frame, const UploadedRuns& runs, std::uint64_t stride);

// The determinant of the upper 3 × 3 is negative (zero or not finite: not mirrored).
bool mirrored(const Mat4& world);

// The inverse-transpose of the upper 3 × 3 in a 4 × 4 with (0, 0, 0, 1) last, as f32.
Mat4f normal_matrix_of(const Mat4& model_view);

}  // namespace vantolin::ui
