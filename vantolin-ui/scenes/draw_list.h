// What the 3D view draws of the open scene: f64 world matrices from the node tree, the meshes and
// textures shared with the scene, and per node the material of every slot.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "vantolin-ui/scenes/workspace.h"
#include "vantolin-ui/view3d/records.h"

namespace vantolin::ui {

struct ImagesWorkspace;

// One material slot as the viewer draws it.
struct SceneSlotMaterial {
  bool has_texture = false;
  std::size_t texture = 0;  // in the list's textures
  std::uint64_t kind = 2;   // what this builder always sets; the renderer reads it
  std::array<float, 3> colour{0.8f, 0.8f, 0.8f};
  std::array<float, 3> specular{1, 1, 1};
  float shininess = 32;
  float half_lambert = 0;
  float steep_angle_diffusion = 0;
  float diffuse_specular_tint = 0;
  float alpha_cutoff = 0.5f;
  bool vertex_colour_modulate = false;
  bool alpha_test = false;
  bool unlit = false;
  std::uint8_t cull = 0;  // 0 back, 1 front, 2 none
  bool operator==(const SceneSlotMaterial&) const = default;
};

// The renderer's material for one slot.
DrawMaterial scene_slot_material(const SceneSlotMaterial& slot);

struct SceneNodeInstance {
  std::optional<std::size_t> parent;  // only for a node reached through its parent
  std::optional<std::size_t> mesh;    // in the list's meshes
  std::vector<SceneSlotMaterial> slots;
  Mat4 world = core::kMat4Identity;  // column-major
  SharedMatrices instance_matrices;  // always none here
  bool visible = false;
};

struct SceneDrawList {
  std::optional<std::array<double, 6>> ambient;  // sky then ground colour
  std::vector<std::shared_ptr<const SceneDrawMesh>> meshes;
  std::vector<DrawTexture> textures;
  std::vector<SceneNodeInstance> instances;  // one per manifest node
  std::vector<PosedVertices> vertex_overrides;
};

// Sampled as the bundle's pixel art is meant: one level, clamped, nearest.
inline constexpr SamplerKey kSceneTextureSampler{
    .anisotropy = 1, .mip_mode = 2, .address_u = 0, .address_v = 0, .mag_filter = 0, .min_filter = 0};

// Maps a texture id to the texture to draw in its place; none: the scene's own.
using SceneTextureResolver = std::function<std::optional<DrawTexture>(std::string_view texture_id)>;

// The rotation that turns the bundle's Z-up space into the viewer's Y-up space, from its quaternion.
Mat4 scene_start_matrix();

// Reads the scene and changes nothing; costs O(nodes + slots), never O(triangles).
SceneDrawList build_scene_draw_list(const OpenScene& scene, const SceneTextureResolver& resolver);

// The Images result of a texture shown from Images (it follows an image, or the group was re-made).
std::optional<DrawTexture> resolve_scene_texture(const ScenesWorkspace& scenes, const ImagesWorkspace& images,
                                                 std::string_view texture_id);

}  // namespace vantolin::ui
