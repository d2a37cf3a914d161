// A view's draws: the scene's instances grouped once by mesh, materials and facing, then per frame
// one draw of every run for all of a group's instances, with the per-draw uniform records and each
// instance's matrices.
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
  std::uint32_t first_instance = 0;  // in the view's instances
  std::uint32_t instance_count = 1;
};

// One drawn instance's matrices, as a DrawUniform begins: model-view, then the normal matrix.
struct DrawInstance {
  Mat4f model_view{};
  Mat4f normal{};
  friend bool operator==(const DrawInstance&, const DrawInstance&) = default;
};
static_assert(sizeof(DrawInstance) == 128);

struct ViewDraws {
  std::vector<DrawCommand> commands;
  std::vector<std::uint8_t> records;  // one DrawUniform per command, `stride` apart
  std::vector<DrawInstance> instances;
  bool stale = false;  // a node changed since its batch was made: nothing is drawn until they are made again
};

// One drawn instance: the node and which of its instance matrices (0 for a node without any).
struct BatchMember {
  std::uint64_t node = 0;
  std::uint64_t copy = 0;
};

// Drawn instances that share a mesh slot, their node's list of materials and whether they are
// mirrored, in node, then instance order. Made once per scene, so that a frame does no work for
// nodes that draw nothing; each frame reads the members' matrices and checks they still belong.
struct DrawBatch {
  std::uint64_t node = 0;  // the first member's node, whose mesh and materials stand for all
  bool mirrored = false;
  std::vector<BatchMember> members;
};

// The visible nodes with a mesh, in batches ordered by their first member.
std::vector<DrawBatch> view_batches(const DrawAssets& scene);

// The material a run draws with when its node has none at that index.
DrawMaterial default_view_material();

// The runs of the view's uploaded mesh of this id; null when it is not uploaded.
using UploadedRuns = std::function<const std::vector<MeshRun>*(std::uint64_t mesh_id)>;

// Per batch and run one command over all its instances; its record holds the first instance's
// matrices. A batch whose mesh is not uploaded draws nothing; a member hidden, moved to another
// mesh or facing, or given other materials since makes the draws `stale`.
ViewDraws build_view_draws(const SingleViewFrame& frame, const std::vector<DrawBatch>& batches,
                           const UploadedRuns& runs, std::uint64_t stride);
// The same with the frame's scene batched afresh.
ViewDraws build_view_draws(const SingleViewFrame& frame, const UploadedRuns& runs, std::uint64_t stride);

// The determinant of the upper 3 × 3 is negative (zero or not finite: not mirrored).
bool mirrored(const Mat4& world);

// The inverse-transpose of the upper 3 × 3 in a 4 × 4 with (0, 0, 0, 1) last, as f32.
Mat4f normal_matrix_of(const Mat4& model_view);

}  // namespace vantolin::ui
