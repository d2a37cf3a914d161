// One glTF scene flattened for the scene-bundle side: nodes in drawing order, triangle
// meshes with decoded vertex streams, reduced materials and warnings about what was dropped.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "foundation/result.h"
#include "vantolin-core/model/gltf/document/document.h"
#include "vantolin-core/model/gltf/edits/edit.h"
#include "vantolin-core/model/gltf/scene/scene_data.h"

namespace vantolin::core {

enum class NodeKind : std::uint8_t { Mesh, Empty, Camera, Light };

// Indices into the scene's lists are not checked here; consumers check them.
struct FlatNode {
  std::optional<std::uint64_t> parent;
  std::optional<std::uint64_t> mesh;  // set only for kind Mesh
  std::string name;
  NodeTransform transform;
  NodeKind kind = NodeKind::Empty;
};

struct FlatPrimitive {
  std::optional<std::uint64_t> material;
  std::optional<std::uint64_t> source_primitive;  // position among the mesh's primitive objects
  std::vector<float> positions;
  std::vector<std::uint32_t> indices;
  std::optional<std::vector<float>> normals;
  std::optional<std::vector<float>> uvs;     // TEXCOORD_0
  std::optional<std::vector<float>> colors;  // RGBA per vertex
};

struct FlatMesh {
  std::string name;
  std::vector<FlatPrimitive> primitives;
};

struct FlatMaterial {
  std::string name;
  std::optional<std::uint64_t> base_color_image;
  std::array<double, 4> base_color_factor{1, 1, 1, 1};
  double metallic_factor = 1;
  double roughness_factor = 1;
  double alpha_cutoff = 0.5;
  bool double_sided = false;
  bool unlit = false;
  MaterialAlphaMode alpha_mode = MaterialAlphaMode::Opaque;
};

struct FlatScene {
  std::vector<FlatNode> nodes;          // pre-order: a parent comes before its children
  std::vector<FlatMesh> meshes;         // one per glTF mesh
  std::vector<FlatMaterial> materials;  // one per glTF material
  std::vector<std::string> warnings;
};

// The most node records a flattening makes: a scene can list one subtree many times over.
inline constexpr std::uint64_t kMaxFlatSceneRecords = 4194304;

// Fails with "the file has no scene to convert" without scenes, and when the walk would make
// more than `max_records` node records. The document is not changed.
Result<FlatScene> flatten_gltf_scene(const GltfDocument& document, std::uint64_t max_records = kMaxFlatSceneRecords);

// A read-only view of a FlatScene for the texture bake; valid while the scene lives.
struct FlatSceneView {
  struct Node {
    std::optional<std::uint64_t> parent;
    std::optional<std::uint64_t> mesh;
    std::span<const double, 3> translation;
    std::span<const double, 4> rotation;
    std::span<const double, 3> scale;
  };
  struct Primitive {
    std::optional<std::uint64_t> material;
    std::optional<std::uint64_t> source_primitive;
    std::span<const float> positions;
    std::span<const std::uint32_t> indices;
    std::optional<std::span<const float>> normals;
    std::optional<std::span<const float>> uvs;
  };
  struct Material {
    std::optional<std::uint64_t> base_color_image;
    bool blend = false;
  };
  std::vector<Node> nodes;
  std::vector<std::vector<Primitive>> meshes;
  std::vector<Material> materials;
};

FlatSceneView flat_scene_view(const FlatScene& scene);

}  // namespace vantolin::core
