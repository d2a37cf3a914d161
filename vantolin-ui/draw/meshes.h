// One glTF mesh, as one node uses it, merged into one GPU-ready draw mesh: morphed and skinned
// triangle primitives, a draw material per kept primitive, boxes and pose copies.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "vantolin-ui/draw/build_context.h"

namespace vantolin::ui {

// The most primitives one mesh draws: its triangles carry u16 material numbers.
inline constexpr std::uint64_t kMaxMeshPrimitives = 65536;

struct MeshPrimitiveEntry {
  std::optional<std::uint64_t> material;  // the glTF index, even when there is no such material
  std::uint64_t primitive = 0;            // ordinal among the mesh's object primitives
  bool has_uv0 = false;
};

struct MeshDrawData {
  bool has_mesh = false;
  std::uint64_t mesh = 0;  // slot in the assets' meshes
  std::vector<DrawMaterial> materials;
  std::vector<std::array<double, 6>> primitive_bounds;  // min xyz, max xyz in mesh space
  std::vector<MeshPrimitiveEntry> primitives;
  std::optional<DrawVertices> vertices;
  std::uint64_t triangle_count = 0;  // before out-of-range triangles are dropped
  std::uint64_t vertex_count = 0;
};

// Both indices must be valid: the mesh in "meshes", the node in "nodes" and the world matrices.
MeshDrawData build_draw_meshes(DrawBuildContext& context, std::uint64_t mesh, std::uint64_t node);

// The most bytes the mesh's streams, morph decoding and pose copy (when asked) can take for this node, read
// from accessor sizes alone, so that a build too large for memory is never started.
std::uint64_t draw_mesh_bytes_bound(const core::GltfDocument& document, std::uint64_t mesh, bool pose_copy,
                                    bool skinned);

// The bytes a made mesh and pose copy hold.
std::uint64_t draw_mesh_bytes(const DrawMesh& mesh);
std::uint64_t draw_vertices_bytes(const DrawVertices& vertices);

}  // namespace vantolin::ui
