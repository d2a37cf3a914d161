// The draw records the 3D views take, built once from a glTF document and then shared read-only,
// with the node matrices, parent links and JSON array reads they are built with.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "vantolin-core/model/mat4.h"
#include "vantolin-core/common/json/json.h"

namespace vantolin::core {
class ImageDecoders;
}

namespace vantolin::ui {

using core::Mat4;

// How a texture asks to be sampled. Mip mode: 0 nearest, 1 linear, 2 no mipmaps; address
// modes: 0 clamp to edge, 1 repeat, 2 mirrored repeat; filters: 0 nearest, 1 linear.
struct SamplerKey {
  std::uint16_t anisotropy = 1;
  std::uint8_t mip_mode = 1;
  std::uint8_t address_u = 1;
  std::uint8_t address_v = 1;
  std::uint8_t mag_filter = 1;
  std::uint8_t min_filter = 1;
  friend bool operator==(const SamplerKey&, const SamplerKey&) = default;
};

// Shared RGBA8 pixels, rows top first, sRGB-encoded colour.
using SharedPixels = std::shared_ptr<const std::vector<std::uint8_t>>;

struct DrawTexture {
  std::uint64_t key = 0;  // equal keys mean equal pixels and size
  SharedPixels pixels;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  SamplerKey sampler;
};

// The standard shader's values of one primitive.
struct PbrValues {
  std::optional<std::uint64_t> pbr_texture;
  std::array<float, 4> color{1, 1, 1, 1};  // linear base colour and opacity
  float roughness = 0.75f;
  float alpha_test = 0;  // 0: no alpha test
  std::uint8_t blended = 0;
  std::uint8_t vertex_colors = 0;
  std::uint8_t cull = 0;  // 0 back faces, 1 front faces, 2 none
  friend bool operator==(const PbrValues&, const PbrValues&) = default;
};

// One kept primitive's material: the engine's Blinn–Phong values and, from models, the PBR ones.
struct DrawMaterial {
  std::optional<std::uint64_t> texture;
  std::optional<PbrValues> pbr;
  std::array<float, 3> diffuse{1, 1, 1};
  std::array<float, 3> specular{0, 0, 0};
  float shininess = 1;
  float half_lambert = 0;
  float steep_angle_diffusion = 0;
  float diffuse_specular_tint = 0;
  float alpha_cutoff = 0.5f;
  std::uint8_t vertex_color_modulate = 0;
  std::uint8_t alpha_test = 0;
  std::uint8_t unlit = 0;
  std::uint8_t cull = 0;
  friend bool operator==(const DrawMaterial&, const DrawMaterial&) = default;
};

// One GPU-ready mesh: four streams, u32 triangles and a material number per triangle. Never
// changed once made; the renderer keys its copy by `id`.
struct DrawMesh {
  std::vector<float> positions;  // 3 per vertex
  std::vector<float> normals;    // 3 per vertex, not renormalised
  std::vector<std::uint32_t> indices;
  std::vector<std::uint16_t> triangle_materials;
  std::optional<std::vector<float>> uvs;            // 2 per vertex, V up
  std::optional<std::vector<std::uint8_t>> colors;  // 4 per vertex, rgb sRGB, alpha linear
  std::uint64_t id = 0;
};

struct PosedVertices {
  std::vector<float> positions;
  std::vector<float> normals;
  std::uint64_t mesh_id = 0;
};

// The view's sky and ground colours.
struct AmbientColours {
  std::array<double, 3> sky{0, 0, 0};
  std::array<double, 3> ground{0, 0, 0};
};

using SharedMatrices = std::shared_ptr<const std::vector<Mat4>>;

struct DrawNode {
  std::optional<std::uint64_t> parent;  // in `nodes`; none for the roots
  std::optional<std::uint64_t> mesh;    // mesh slot
  std::vector<DrawMaterial> materials;
  Mat4 world = core::kMat4Identity;
  SharedMatrices instances;  // drawn once per matrix, world × instance
  std::uint8_t visible = 1;
};

// What the renderer draws.
struct DrawAssets {
  std::optional<AmbientColours> ambient;
  std::vector<std::shared_ptr<const DrawMesh>> meshes;
  std::vector<DrawTexture> textures;
  std::vector<DrawNode> nodes;
  std::vector<PosedVertices> posed;

  // Shares the meshes, pixels and instance lists; copies the rest.
  DrawAssets clone() const { return *this; }
};

struct DrawPrimitive {
  std::optional<std::uint64_t> material;  // the glTF material index
  std::uint64_t node = 0;                 // in the assets' nodes
  std::uint64_t slot = 0;                 // in that node's materials
  std::uint64_t gltf_node = 0;
  std::uint64_t gltf_mesh = 0;
  std::uint64_t gltf_primitive = 0;
  bool has_uvs = false;
  friend bool operator==(const DrawPrimitive&, const DrawPrimitive&) = default;
};

struct SkinInfluence {
  std::array<std::uint16_t, 4> joints{0, 0, 0, 0};
  std::array<float, 4> weights{0, 0, 0, 0};
};

struct PoseSkin {
  std::vector<std::uint64_t> joints;  // glTF node indices
  std::vector<Mat4> inverse_binds;
  std::vector<SkinInfluence> influences;  // one per vertex
};

struct MorphDeltas {
  std::vector<float> positions;  // 3 per vertex
  std::vector<float> normals;
};

// A CPU copy of one per-node mesh before morphing and skinning, so that a clip can pose it again.
struct DrawVertices {
  std::vector<float> positions;
  std::vector<float> normals;                             // (0, 0, 0) where the normals are made flat
  std::vector<std::array<std::uint64_t, 2>> flat_ranges;  // first vertex, end vertex
  std::vector<MorphDeltas> morph_targets;
  std::vector<double> morph_weights;
  std::optional<PoseSkin> skin;
  std::uint64_t mesh = 0;
  std::uint64_t node = 0;

  DrawVertices clone() const { return *this; }
};

// A number no other scene object ever had, for change checks: an address can come back once the
// scene is freed, so copies and assignments take a new number too.
struct SceneSerial {
  std::uint64_t value = next();
  SceneSerial() = default;
  SceneSerial(const SceneSerial&) : value(next()) {}
  SceneSerial& operator=(const SceneSerial&) {
    value = next();
    return *this;
  }
  static std::uint64_t next() {
    static std::atomic<std::uint64_t> counter{0};
    return counter.fetch_add(1, std::memory_order_relaxed) + 1;
  }
};

// One model as the 3D views draw it.
struct DrawScene {
  DrawAssets assets;
  std::vector<DrawPrimitive> primitives;
  std::vector<std::string> warnings;
  std::vector<std::uint64_t> node_order;  // the glTF node of each assets node
  std::vector<DrawVertices> vertices;
  std::array<double, 3> center{0, 0, 0};
  double size = 1.0;                      // the largest edge of the world box
  std::array<double, 3> extent{1, 1, 1};  // its edge along each axis
  std::uint64_t triangle_count = 0;
  std::uint64_t vertex_count = 0;
  SceneSerial serial;

  DrawScene clone() const { return *this; }
};

// A texture a caller puts in place of a primitive's own, asked per (glTF mesh, primitive ordinal).
class TextureOverride {
 public:
  virtual ~TextureOverride() = default;
  virtual std::optional<DrawTexture> texture(std::uint64_t mesh, std::uint64_t primitive) const = 0;
};

struct DrawSceneOptions {
  const core::ImageDecoders* decoders = nullptr;  // none: only PNG, TGA and ZORB decode
  const TextureOverride* texture_override = nullptr;
  bool keep_pose_data = false;
};

// T × R × S of "translation", "rotation" (used as given) and "scale", or a 16-number "matrix".
Mat4 gltf_node_matrix(const core::JsonObject& node);

// Per node, the node whose "children" first claims it.
std::vector<std::optional<std::uint64_t>> gltf_node_parents(const core::JsonObject& root);

// parent world × local for each index below the shorter list; a cycle is cut after n links.
std::vector<Mat4> world_matrices(const std::vector<std::optional<std::uint64_t>>& parents,
                                 const std::vector<Mat4>& locals);

std::vector<Mat4> all_node_world_matrices(const core::JsonObject& root);

// The array's numbers when every element is one; none for anything else.
std::optional<std::vector<double>> json_number_array(const core::JsonValue* value);

// The elements of an array that hold an index, in order.
std::vector<std::uint64_t> json_index_list(const core::JsonValue* value);

}  // namespace vantolin::ui
