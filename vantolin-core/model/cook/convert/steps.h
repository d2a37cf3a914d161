// The working records and steps of the HUBO conversion, shared by its source files.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/result.h"
#include "hubo/model.h"
#include "vantolin-core/model/anim/clip.h"
#include "vantolin-core/model/cook/convert/convert.h"
#include "vantolin-core/model/gltf/document/document.h"
#include "vantolin-core/model/gltf/scene/scene_data.h"
#include "vantolin-core/model/mat4.h"
#include "vantolin-core/common/settings/hubo_settings.h"

namespace vantolin::core::cook_detail {

// The member when it is an array.
inline const JsonArray* member_array(const JsonObject& object, std::string_view key) {
  const JsonValue* v = object.get(key);
  return v ? v->if_array() : nullptr;
}

// The member when it is an array, else an empty one.
inline const JsonArray& member_list(const JsonObject& object, std::string_view key) {
  static const JsonArray kEmpty;
  const JsonArray* array = member_array(object, key);
  return array ? *array : kEmpty;
}

// The depth-first walk of the scene: visit order, first-visit parents and world matrices.
struct NodeWalk {
  std::vector<std::uint64_t> order;
  std::vector<std::optional<std::uint64_t>> parent;  // one per node
  std::vector<Mat4> world;                           // one per node; identity when unvisited
  std::vector<bool> visited;                         // one per node
};

// The "children" entries that are indices below the node count, in order.
std::vector<std::uint64_t> node_children(const JsonArray& nodes, std::uint64_t node);

// The local matrix of the walk: a 16-element "matrix" as written, else T x R x S.
Mat4 walk_local_matrix(const JsonValue& node);
Mat4 trs_matrix(const NodeTransform& transform);

NodeWalk walk_scene(const JsonObject& root);

struct MeshNode {
  std::uint64_t node = 0;
  std::uint64_t mesh = 0;
  std::optional<std::uint64_t> skin;
};

// The skin's "joints" entries that are indices, in order; not checked against the nodes.
std::vector<std::uint64_t> skin_joints(const JsonObject& root, std::uint64_t skin);

inline constexpr std::uint64_t kMaxBones = 65536;

struct BoneTable {
  std::vector<std::uint64_t> bones;  // node indices in visit order
  std::unordered_map<std::uint64_t, std::uint16_t> node_to_bone;
  std::map<std::uint64_t, Mat4> joint_binds;  // the first bind met stays
  std::uint64_t mismatch_count = 0;
  std::vector<double> bone_scales;
  std::vector<Mat4> inverse_binds;  // one per bone
};

// Per visited node, the nearest node at or above it that is animated; none elsewhere.
std::vector<std::optional<std::uint64_t>> nearest_animated(const NodeWalk& walk, const std::vector<bool>& animated);

// Fails only for more bones than 16-bit indices reach.
Result<BoneTable> build_bones(const GltfDocument& document, const NodeWalk& walk, std::span<const MeshNode> mesh_nodes,
                              const std::vector<std::optional<std::uint64_t>>& nearest);

// The kept bind of a joint, else the inverse of the node's world matrix, else the identity.
Mat4 node_inverse_bind(const BoneTable& table, const NodeWalk& walk, std::uint64_t node);

std::vector<hubo::HuboBone> bone_records(const JsonObject& root, const BoneTable& table, const NodeWalk& walk);

enum class Binding { Skinned, Rigid, Static };

struct PrimitiveStreams {
  std::uint64_t vertex_count = 0;
  std::vector<std::uint32_t> indices;
  std::vector<std::array<float, 3>> positions;
  std::optional<std::vector<std::array<float, 3>>> normals;
  std::optional<std::vector<std::array<float, 2>>> uvs;
  std::optional<std::vector<std::array<std::uint8_t, 4>>> colours;
  std::optional<std::vector<std::array<std::uint16_t, 4>>> joints;
  std::optional<std::vector<std::array<float, 4>>> weights;
};

struct PrimitiveCounts {
  std::uint64_t left_out = 0;
  std::uint64_t morphs = 0;
};

// The POSITION accessor when the primitive can be carried as triangles.
const Accessor* primitive_positions(const GltfDocument& document, const JsonObject& primitive);

std::optional<PrimitiveStreams> gather_primitive(const GltfDocument& document, const JsonObject& primitive,
                                                 Binding binding, std::uint16_t rigid_bone,
                                                 std::span<const std::uint64_t> joints, const BoneTable& bones,
                                                 PrimitiveCounts& counts);

// A COLOR_0 value as a byte.
std::uint8_t colour_byte(float v);

struct MaterialChoice {
  std::string name;
  std::optional<std::uint32_t> texture;
  float cutoff = 0;
  std::uint32_t texture_size = 0;
  bool texture_size_known = false;
};

// (image index, sampler byte) to the HUBO image, or none for a refused image.
using TextureSlots = std::map<std::pair<std::uint64_t, std::uint8_t>, std::optional<std::uint32_t>>;

std::optional<std::array<std::uint32_t, 2>> image_pixel_size(std::span<const std::uint8_t> bytes);

MaterialChoice choose_material(const GltfDocument& document, const JsonObject& primitive, TextureSlots& slots,
                               std::vector<hubo::HuboImage>& images, std::vector<std::string>& warnings);

// The first n in 1..16 whose quantisation cell's half diagonal is within the tolerance.
std::optional<std::uint8_t> position_bits_for_tolerance(double x, double y, double z, double tolerance);

// The error angle in degrees of a normal stored at `bits` octahedral bits.
double octahedral_error_degrees(const std::array<float, 3>& n, std::uint8_t bits);

struct EncodedMesh {
  hubo::HuboMesh mesh;
  MeshSource source;
};

EncodedMesh encode_mesh(const PrimitiveStreams& streams, const Mat4& transform, const std::string& name,
                        const MaterialChoice& material, const HuboSettings& settings,
                        std::span<const double> bone_scales);

struct ClipConversion {
  std::vector<ferrowind::Tide> clips;
  std::vector<std::vector<double>> scales;
};

// The rotation bits a track needs for the settings; `values` x y z w per key.
std::uint8_t rotation_track_bits(const RotationPrecision& precision, std::span<const float> values);
// The smallest of 30, 24, 60, 25, 50, 120, 15 that puts every key on a frame; else 30.
float clip_frame_rate(std::span<const double> times);

ClipConversion convert_clips(std::span<const AnimClip> clips, const JsonObject& root, const NodeWalk& walk,
                             const HuboSettings& settings, std::vector<std::string>& warnings);

}  // namespace vantolin::core::cook_detail
