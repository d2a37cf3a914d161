// glTF mesh primitives to one draw mesh: positions morphed and skinned in f64, stored in f32;
// flat normals for primitives without their own; one material number per triangle.
#include "vantolin-ui/draw/meshes.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include "vantolin-core/model/gltf/document/document_helpers.h"
#include "vantolin-core/model/gltf/document/index_value.h"
#include "vantolin-ui/draw/materials.h"
#include "vantolin-ui/draw/textures.h"
#include "vantolin-ui/view3d/viewer.h"

namespace vantolin::ui {

using core::Accessor;
using core::AttributeAccessor;
using core::ElementType;
using core::JsonArray;
using core::JsonObject;
using core::JsonValue;

namespace {

using Targets = std::vector<std::vector<AttributeAccessor>>;

// A missing index and one past the accessor list both give null, so callers have a single failure
// to test.
const Accessor* accessor_at(const core::GltfDocument& document, std::optional<std::uint64_t> index) {
  if (!index || *index >= document.accessors.size()) return nullptr;
  return &document.accessors[*index];
}

const Accessor* attribute(const core::GltfDocument& document, const JsonObject& primitive, std::string_view name) {
  return accessor_at(document, core::primitive_attribute_index(primitive, name));
}

// The accessor is of one of the types and holds exactly `count` values (told before decoding).
bool fits(const Accessor* accessor, std::initializer_list<ElementType> types, std::size_t count) {
  // The division rounds down, so stray bytes short of a full component do not count. Three Vec3
  // vertices need nine components, which for 32-bit floats is 36 bytes.
  if (!accessor || std::find(types.begin(), types.end(), accessor->element_type) == types.end()) return false;
  return accessor->data.size() / core::component_size(accessor->component_type) == count;
}

// An accessor's components as f64. 32-bit floats are read in place (they widen exactly), so
// the common float attributes are not copied unless they are changed.
class Components {
 public:
  // For floats this keeps a pointer into the accessor's bytes, so the accessor must outlive the
  // object. Other component types are decoded at once into owned_.
  explicit Components(const Accessor& accessor) {
    if (accessor.component_type == core::ComponentType::F32) {
      floats_ = accessor.data.data();
      size_ = accessor.data.size() / 4;
    } else {
      owned_ = core::read_accessor_normalized(accessor);
      size_ = owned_.size();
    }
  }
  std::size_t size() const { return size_; }
  double operator[](std::size_t k) const {
    if (!floats_) return owned_[k];
    float f;
    // The memcpy reads the float without needing the byte data to be aligned for it.
    std::memcpy(&f, floats_ + 4 * k, 4);
    return f;
  }
  // The values to change, decoded on first use.
  std::vector<double>& owned() {
    // Clearing floats_ switches operator[] over to owned_, so it has to come after the loop that
    // still reads through the pointer. Later calls skip the block and return the same vector,
    // changes included.
    if (floats_) {
      owned_.resize(size_);
      for (std::size_t k = 0; k < size_; ++k) owned_[k] = (*this)[k];
      floats_ = nullptr;
    }
    return owned_;
  }
  std::vector<double> copy() const {
    std::vector<double> out(size_);
    for (std::size_t k = 0; k < size_; ++k) out[k] = (*this)[k];
    return out;
  }

 private:
  // Null once the values live in owned_. It points at the accessor's storage and not into this
  // object, so copying or moving a Components leaves it valid.
  const std::uint8_t* floats_ = nullptr;
  std::size_t size_ = 0;
  std::vector<double> owned_;
};

// The attribute's values when it is of one of the types and holds exactly `count` values.
std::optional<Components> exact_values(const Accessor* accessor, std::initializer_list<ElementType> types,
                                       std::size_t count) {
  // A wrong type or count is treated the same as an absent attribute, so later code can index up
  // to the count without further checks.
  if (!fits(accessor, types, count)) return std::nullopt;
  return Components(*accessor);
}

const Accessor* target_accessor(const core::GltfDocument& document, const std::vector<AttributeAccessor>& target,
                                std::string_view name) {
  for (const AttributeAccessor& entry : target) {
    // The first entry with the name decides. When it has no accessor or is not Vec3 the answer is
    // null, and later entries of the same name are not tried.
    if (entry.semantic == name) {
      const Accessor* accessor = accessor_at(document, entry.accessor);
      return accessor && accessor->element_type == ElementType::Vec3 ? accessor : nullptr;
    }
  }
  return nullptr;
}

// Adds weight × delta of every usable target to the values.
void accumulate_morph_targets(const Targets& targets, const std::vector<double>& weights,
                              const core::GltfDocument& document, Components& components, std::size_t n,
                              std::string_view name) {
  for (std::size_t i = 0; i < targets.size(); ++i) {
    // Targets beyond the end of the weights count as weight 0, and a zero weight skips the target
    // before anything is decoded.
    const double weight = i < weights.size() ? weights[i] : 0;
    if (weight == 0) continue;
    const Accessor* accessor = target_accessor(document, targets[i], name);
    if (!accessor) continue;
    const std::vector<double> deltas = core::read_accessor_normalized(*accessor);
    // A target whose length does not match the primitive is left out whole, since its deltas could
    // not be paired with the vertices.
    if (deltas.size() != 3 * n) continue;
    // Asking for owned() here, after the checks, means that a primitive with no usable weighted
    // target is still read in place.
    std::vector<double>& values = components.owned();
    for (std::size_t k = 0; k < 3 * n; ++k) values[k] += weight * deltas[k];
  }
}

std::uint32_t index_u32(double v) {
  // The negated test also catches NaN, which becomes 0 like the negatives. The limits come before
  // the cast because converting an out-of-range double to an integer is undefined; inside them
  // fractions are cut, so 2.9 gives 2.
  if (!(v > 0)) return 0;
  if (v >= 4294967295.0) return 4294967295u;
  return static_cast<std::uint32_t>(v);
}

// Every component as a u32 index; unsigned integers are read as they are, without the
// detour through f64 that the other types take.
std::vector<std::uint32_t> index_list(const Accessor& accessor) {
  const std::size_t size = core::component_size(accessor.component_type);
  const std::size_t count = accessor.data.size() / size;
  std::vector<std::uint32_t> out(count);
  const std::uint8_t* p = accessor.data.data();
  switch (accessor.component_type) {
    case core::ComponentType::U8:
      for (std::size_t i = 0; i < count; ++i) out[i] = p[i];
      break;
    case core::ComponentType::U16:
      // Put together low byte first, as glTF stores it: the bytes 0x34 0x12 give 0x1234 on a
      // machine of either byte order.
      for (std::size_t i = 0; i < count; ++i) out[i] = std::uint32_t(p[2 * i]) | std::uint32_t(p[2 * i + 1]) << 8;
      break;
    case core::ComponentType::U32:
      if constexpr (std::endian::native == std::endian::little) {
        // An empty list skips the copy, as memcpy must not be given a null pointer even for zero
        // bytes.
        if (count) std::memcpy(out.data(), p, 4 * count);
        break;
      }
      for (std::size_t i = 0; i < count; ++i) {
        out[i] = std::uint32_t(p[4 * i]) | std::uint32_t(p[4 * i + 1]) << 8 | std::uint32_t(p[4 * i + 2]) << 16 |
                 std::uint32_t(p[4 * i + 3]) << 24;
      }
      break;
    default: {
      const std::vector<double> values = core::read_accessor_f64(accessor);
      for (std::size_t i = 0; i < count; ++i) out[i] = index_u32(values[i]);
    }
  }
  return out;
}

std::uint64_t saturating_u64(double v) {
  // Works like index_u32 for 64 bits. The double in the next test rounds to 2^64, the first value
  // that no longer fits, so what passes it can be cast.
  if (!(v > 0)) return 0;
  if (v >= 18446744073709551615.0) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(v);
}

// Halves up, kept in 0..255; NaN gives 0.
std::uint8_t to_byte(double x) {
  const double r = std::floor(x * 255 + 0.5);
  // The range is settled before the cast, so infinities are handled too. For example 0.5 gives
  // floor(127.5 + 0.5) = 128.
  if (!(r > 0)) return 0;
  return r >= 255 ? 255 : static_cast<std::uint8_t>(r);
}

// NaN is handed on unchanged and ends as 0 in to_byte.
double unit(double v) { return std::isnan(v) ? v : std::clamp(v, 0.0, 1.0); }

std::uint8_t srgb_byte(double value) {
  const double c = unit(value);
  // The sRGB transfer curve from linear light: a straight line near black, a power curve above it.
  // Linear 0.5 becomes about 0.735, which is stored as 188.
  return to_byte(c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1 / 2.4) - 0.055);
}

std::array<double, 3> transform_point(const Mat4& m, const double* p) {
  // The matrix is column-major, with the translation in elements 12 to 14. The bottom row is not
  // used, so there is no perspective divide.
  return {m[0] * p[0] + m[4] * p[1] + m[8] * p[2] + m[12], m[1] * p[0] + m[5] * p[1] + m[9] * p[2] + m[13],
          m[2] * p[0] + m[6] * p[1] + m[10] * p[2] + m[14]};
}

std::array<double, 3> transform_vector(const Mat4& m, const double* p) {
  // Like transform_point without the translation, as directions do not move with the origin. The
  // result is not normalised again.
  return {m[0] * p[0] + m[4] * p[1] + m[8] * p[2], m[1] * p[0] + m[5] * p[1] + m[9] * p[2],
          m[2] * p[0] + m[6] * p[1] + m[10] * p[2]};
}

bool finite3(const double* p) { return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]); }

// The box of the finite points, or none without one.
template <class Values>
std::optional<std::array<double, 6>> finite_box(const Values& xyz) {
  std::optional<std::array<double, 6>> box;
  // Takes a flat xyz list, either Components or a plain vector. A trailing group of fewer than
  // three values is ignored.
  for (std::size_t k = 0; k + 3 <= xyz.size(); k += 3) {
    const double p[3] = {xyz[k], xyz[k + 1], xyz[k + 2]};
    // One NaN or infinite coordinate drops the whole point, so a broken vertex cannot spoil the
    // box of the others.
    if (!finite3(p)) continue;
    if (!box) box = std::array<double, 6>{p[0], p[1], p[2], p[0], p[1], p[2]};
    for (int a = 0; a < 3; ++a) {
      (*box)[a] = std::min((*box)[a], p[a]);
      (*box)[3 + a] = std::max((*box)[3 + a], p[a]);
    }
  }
  return box;
}

std::optional<std::uint64_t> texture_reference(const JsonValue* reference, std::uint64_t* tex_coord) {
  if (!reference || !reference->if_object()) return std::nullopt;
  auto index = core::json_index_value(reference->get("index"));
  // The set number is written only when there is a texture index, so the caller's own default
  // survives a failed lookup. A reference without a usable texCoord means set 0.
  if (index && tex_coord) *tex_coord = core::json_index_value(reference->get("texCoord")).value_or(0);
  return index;
}

const JsonValue* base_color_texture(const JsonObject* material) {
  // Accepts a null material, and a missing or non-object step on the way gives null, which
  // texture_reference takes as no texture.
  const JsonValue* pbr = material ? material->get("pbrMetallicRoughness") : nullptr;
  return pbr && pbr->if_object() ? pbr->get("baseColorTexture") : nullptr;
}

// The joint matrices of the node's skin: node world inverse × joint world × inverse bind.
struct NodeSkin {
  // Node indices in the skin's order. The values in JOINTS_0 are positions in this list, not node
  // indices.
  std::vector<std::uint64_t> joints;
  std::vector<double> inverse_binds;
  // One matrix per entry of joints, kept in the same order.
  std::vector<Mat4> matrices;
};

std::optional<NodeSkin> node_skin(const DrawBuildContext& context, const JsonObject& node, std::uint64_t node_index) {
  const JsonValue* skins = context.document.root.get("skins");
  const JsonArray* list = skins ? skins->if_array() : nullptr;
  // Without a skins array the limit is 0, so no index passes and the node counts as unskinned.
  const auto skin_index = core::json_index_below(node.get("skin"), list ? list->size() : 0);
  if (!skin_index) return std::nullopt;
  const JsonValue& skin = (*list)[*skin_index];
  NodeSkin out;
  out.joints = json_index_list(skin.get("joints"));
  const Accessor* binds = accessor_at(context.document, core::json_index_value(skin.get("inverseBindMatrices")));
  if (binds && binds->element_type == ElementType::Mat4) out.inverse_binds = core::read_accessor_normalized(*binds);
  // A singular node matrix has no inverse; the identity keeps the joints' own placement.
  const Mat4 inverse = core::mat4_inverse(context.world[node_index]).value_or(core::kMat4Identity);
  for (std::size_t k = 0; k < out.joints.size(); ++k) {
    const std::uint64_t j = out.joints[k];
    // A joint naming a node that does not exist is given the identity rather than left out,
    // because dropping it would shift the later joints against the values in JOINTS_0.
    const Mat4 world = j < context.world.size() ? context.world[j] : core::kMat4Identity;
    Mat4 bind = core::kMat4Identity;
    // Joint k takes values 16k to 16k + 15, and joints beyond the end of a short list keep the
    // identity bind. With 40 values, joints 0 and 1 have their own and joint 2 does not.
    if (16 * k + 15 < out.inverse_binds.size()) std::copy_n(out.inverse_binds.begin() + 16 * k, 16, bind.begin());
    // Read from the right: the bind matrix takes a mesh point into the joint's space, the joint's
    // world matrix places it, and the node's inverse brings it back to the node's space, where the
    // draw mesh lives.
    out.matrices.push_back(core::mat4_mul(core::mat4_mul(inverse, world), bind));
  }
  return out;
}

// Triangles of an index list in the glTF primitive modes 4, 5 and 6, and how many there were
// before those naming a vertex past `n` were dropped.
std::pair<std::vector<std::array<std::uint32_t, 3>>, std::size_t> triangles_of(const std::vector<std::uint32_t>& list,
                                                                               std::uint32_t mode, std::size_t n) {
  std::vector<std::array<std::uint32_t, 3>> out;
  const auto add = [&](std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    // Checking here means that the vertex lookups made later from these triangles need no bounds
    // checks of their own.
    if (a < n && b < n && c < n) out.push_back({a, b, c});
  };
  const std::size_t m = list.size();
  std::size_t count = 0;
  if (mode == 4) {
    // One or two indices left over at the end form no triangle.
    count = m / 3;
    out.reserve(count);
    for (std::size_t t = 0; t < count; ++t) add(list[3 * t], list[3 * t + 1], list[3 * t + 2]);
  } else if (m >= 3) {
    // In strips and fans each index after the second adds a triangle, so five indices give three.
    count = m - 2;
    out.reserve(count);
    for (std::size_t i = 0; i + 2 < m; ++i) {
      if (mode == 6) {
        // Every triangle of a fan shares the first index.
        add(list[0], list[i + 1], list[i + 2]);
      } else if (i % 2 == 0) {
        add(list[i], list[i + 1], list[i + 2]);
      } else {
        // Odd triangles of a strip run backwards, and the swap restores the winding. The list 0,
        // 1, 2, 3 gives (0, 1, 2) and then (3, 2, 1), both facing the same way. Without it every
        // second flat normal would point the wrong way.
        add(list[i + 2], list[i + 1], list[i]);
      }
    }
  }
  return {std::move(out), count};
}

std::optional<std::uint32_t> primitive_mode(const JsonObject& primitive) {
  const auto mode = core::json_index_value(primitive.get("mode"));
  // A primitive without a usable mode is a plain triangle list, glTF's default. Points and lines,
  // modes 0 to 3, are not drawn.
  const std::uint32_t low = mode ? static_cast<std::uint32_t>(*mode) : 4;
  if (low < 4 || low > 6) return std::nullopt;
  return low;
}

// Room for `extra` more, growing geometrically so that many small primitives stay linear.
template <class T>
void reserve_more(std::vector<T>& v, std::size_t extra) {
  // Reserving exactly what is needed would copy the whole vector for each primitive. With capacity
  // 100, size 90 and 20 more wanted, this reserves 200, not 110.
  if (v.capacity() - v.size() < extra) v.reserve(std::max(v.size() + extra, 2 * v.capacity()));
}

// `extra` more values at the end, to be written in place.
template <class T>
void grow_by(std::vector<T>& v, std::size_t extra) {
  reserve_more(v, extra);
  v.resize(v.size() + extra);
}

std::string capped_warning(std::uint64_t mesh) {
  // The full text also serves as the key by which build_draw_meshes finds a warning it has already
  // given.
  return "mesh " + std::to_string(mesh) + ": only its first " + std::to_string(kMaxMeshPrimitives) +
         " primitives are drawn";
}

}  // namespace

MeshDrawData build_draw_meshes(DrawBuildContext& context, std::uint64_t mesh_index, std::uint64_t node_index) {
  const core::GltfDocument& document = context.document;
  const JsonArray& meshes = *document.root.get("meshes")->if_array();
  const JsonArray& nodes = *document.root.get("nodes")->if_array();
  const JsonValue& mesh_value = meshes.at(mesh_index);
  static const JsonObject kEmpty;
  // A node that is not an object acts as an empty one, with no skin and no weights of its own. The
  // static empty object keeps the reference valid.
  const JsonObject& node = nodes.at(node_index).if_object() ? *nodes.at(node_index).if_object() : kEmpty;

  // Morph weights: the node's, else the mesh's.
  std::vector<double> weights;
  if (auto w = json_number_array(node.get("weights"))) {
    weights = std::move(*w);
  } else if (auto mw = json_number_array(mesh_value.get("weights"))) {
    weights = std::move(*mw);
  }

  const std::optional<NodeSkin> skin = node_skin(context, node, node_index);
  // A skin without joints leaves the vertices where they are, and the primitives then count as
  // unskinned.
  const bool skinning = skin && !skin->matrices.empty();

  MeshDrawData out;
  DrawMesh draw;
  draw.id = next_draw_resource_id();
  std::vector<float> uvs;
  std::vector<std::uint8_t> colors;
  bool any_uvs = false, any_colors = false;
  std::optional<DrawVertices> pose;
  // The pose copy holds what is needed to morph and skin again later: unposed vertices, target
  // deltas, and the skin's joints and binds. Its vertices match those of the draw mesh one to one.
  if (context.options.keep_pose_data) {
    pose.emplace();
    pose->morph_weights = weights;
    pose->node = node_index;
    if (skin) {
      pose->skin.emplace();
      pose->skin->joints = skin->joints;
      // Whole matrices only; an incomplete one at the end is left out, which agrees with the bound
      // used in node_skin.
      for (std::size_t k = 0; k + 16 <= skin->inverse_binds.size(); k += 16) {
        Mat4 m;
        std::copy_n(skin->inverse_binds.begin() + k, 16, m.begin());
        pose->skin->inverse_binds.push_back(m);
      }
    }
  }

  std::uint64_t ordinal = 0;
  for (const JsonObject* primitive_ptr : core::mesh_primitives(document.root, mesh_index)) {
    const JsonObject& primitive = *primitive_ptr;
    // Counted before any check, so skipped primitives use up a number too, and the ordinal still
    // names the same primitive for the texture override and the entries.
    const std::uint64_t primitive_ordinal = ordinal++;

    // Positions, morphed.
    const Accessor* position_accessor = attribute(document, primitive, "POSITION");
    if (!position_accessor || position_accessor->element_type != ElementType::Vec3) continue;
    Components positions(*position_accessor);
    const std::size_t n = positions.size() / 3;
    const Targets targets = core::primitive_target_accessors(primitive);
    std::vector<double> base_positions;
    // Copied before the morph, which changes the positions in place; the pose copy must keep the
    // base values.
    if (pose) base_positions = positions.copy();
    accumulate_morph_targets(targets, weights, document, positions, n, "POSITION");

    // Normals, morphed.
    std::optional<Components> normals =
        exact_values(attribute(document, primitive, "NORMAL"), {ElementType::Vec3}, 3 * n);
    std::vector<double> base_normals;
    if (normals) {
      if (pose) base_normals = normals->copy();
      accumulate_morph_targets(targets, weights, document, *normals, n, "NORMAL");
    }

    // Skinning.
    bool skinned = false;
    std::vector<SkinInfluence> influences;
    if (skinning) {
      const auto joints =
          exact_values(attribute(document, primitive, "JOINTS_0"), {ElementType::Vec4, ElementType::Mat2}, 4 * n);
      const auto joint_weights =
          exact_values(attribute(document, primitive, "WEIGHTS_0"), {ElementType::Vec4, ElementType::Mat2}, 4 * n);
      if (joints && joint_weights) {
        skinned = true;
        if (pose) influences.resize(n);
        for (std::size_t v = 0; v < n; ++v) {
          std::array<double, 4> w{};
          const double s = std::abs((*joint_weights)[4 * v]) + std::abs((*joint_weights)[4 * v + 1]) +
                           std::abs((*joint_weights)[4 * v + 2]) + std::abs((*joint_weights)[4 * v + 3]);
          // Weights are scaled so that their absolute values add up to 1: 0.5, 0.5, 1, 0 has the
          // sum 2 and becomes 0.25, 0.25, 0.5, 0. The test turns away sums that are zero or NaN,
          // and sums so small that their inverse overflows. Such a vertex follows its first joint
          // alone.
          if (s > 0 && !std::isinf(1 / s)) {
            for (int k = 0; k < 4; ++k) w[k] = (*joint_weights)[4 * v + k] / s;
          } else {
            w = {1, 0, 0, 0};
          }
          // The joint matrices are blended first and the vertex is transformed once by the sum. A
          // joint number past the skin's list adds the identity.
          Mat4 m{};
          for (int k = 0; k < 4; ++k) {
            if (w[k] == 0) continue;
            const std::uint64_t j = saturating_u64((*joints)[4 * v + k]);
            const Mat4& joint = j < skin->matrices.size() ? skin->matrices[j] : core::kMat4Identity;
            for (int e = 0; e < 16; ++e) m[e] += w[k] * joint[e];
          }
          std::vector<double>& xyz = positions.owned();
          // The result is a separate array, so all three coordinates are read before the first is
          // overwritten.
          const auto p = transform_point(m, &xyz[3 * v]);
          std::copy(p.begin(), p.end(), xyz.begin() + 3 * v);
          if (normals) {
            std::vector<double>& nxyz = normals->owned();
            const auto q = transform_vector(m, &nxyz[3 * v]);
            std::copy(q.begin(), q.end(), nxyz.begin() + 3 * v);
          }
          if (pose) {
            for (int k = 0; k < 4; ++k) {
              const double joint = (*joints)[4 * v + k];
              influences[v].joints[k] =
                  static_cast<std::uint16_t>(std::isnan(joint) ? 0 : std::clamp(joint, 0.0, 65535.0));
              influences[v].weights[k] = static_cast<float>(w[k]);
            }
          }
        }
      }
    }

    // The box, widened by the morph targets of an unskinned primitive.
    std::optional<std::array<double, 6>> box = finite_box(positions);
    if (box && !skinned) {
      for (const auto& target : targets) {
        const Accessor* accessor = target_accessor(document, target, "POSITION");
        if (!accessor) continue;
        const std::vector<double> deltas = core::read_accessor_normalized(*accessor);
        if (deltas.size() < 3) continue;
        const auto delta = finite_box(deltas);
        if (!delta) continue;
        for (int a = 0; a < 3; ++a) {
          // Adds each target in full to the current box and keeps the union. With x from 0 to 1
          // and deltas from -2 to 3, lo is -2 and hi is 4, so the box becomes -2 to 4.
          const double lo = (*box)[a] + (*delta)[a], hi = (*box)[3 + a] + (*delta)[3 + a];
          (*box)[a] = std::min({(*box)[a], lo, hi});
          (*box)[3 + a] = std::max({(*box)[3 + a], lo, hi});
        }
      }
    }
    // Stored before the indices and the mode are looked at, so a primitive dropped there still
    // counts towards the bounds. This list can therefore differ in length from the materials and
    // must not be indexed alongside them.
    if (box) out.primitive_bounds.push_back(*box);
    const auto leave_out = [&] {
      // The box was the last one pushed, if there was one, so popping removes exactly this
      // primitive's.
      if (box) out.primitive_bounds.pop_back();
    };

    // Indices and mode.
    std::vector<std::uint32_t> list;
    if (const auto indices = core::json_index_value(primitive.get("indices"))) {
      const Accessor* accessor = accessor_at(document, indices);
      if (!accessor) continue;  // its box stays
      list = index_list(*accessor);
    } else {
      list.resize(static_cast<std::uint32_t>(n));
      // Without indices the vertices are used in their stored order.
      for (std::uint32_t i = 0; i < list.size(); ++i) list[i] = i;
    }
    const auto mode = primitive_mode(primitive);
    if (!mode) continue;
    // Tested before the material is added: the last one accepted gets number 65535, the largest a
    // u16 holds. The search keeps the warning single when several nodes draw the same mesh.
    if (out.materials.size() == kMaxMeshPrimitives) {
      if (std::find(context.warnings.begin(), context.warnings.end(), capped_warning(mesh_index)) ==
          context.warnings.end()) {
        context.warnings.push_back(capped_warning(mesh_index));
      }
      leave_out();
      break;
    }
    auto [triangles, listed] = triangles_of(list, *mode, n);
    list = {};
    // Counts the dropped triangles as well, so it can be larger than the number drawn.
    out.triangle_count += listed;

    // Material, texture coordinates and colours.
    const JsonValue* materials_value = document.root.get("materials");
    const JsonArray* materials = materials_value ? materials_value->if_array() : nullptr;
    const auto material_index = core::json_index_value(primitive.get("material"));
    const JsonObject* material = nullptr;
    if (material_index && materials && *material_index < materials->size()) {
      material = (*materials)[*material_index].if_object();
    }
    std::optional<DrawTexture> override_answer;
    if (context.options.texture_override) {
      override_answer = context.options.texture_override->texture(mesh_index, primitive_ordinal);
    }
    // Selects the UV set to load: that of the base colour texture, else that of the emissive one.
    // An override stands in for the material's textures and uses set 0.
    std::uint64_t tex_coord = 0;
    const JsonValue* emissive = material ? material->get("emissiveTexture") : nullptr;
    if (!override_answer && !texture_reference(base_color_texture(material), &tex_coord)) {
      texture_reference(emissive, &tex_coord);
    }
    const auto uv_values = exact_values(attribute(document, primitive, "TEXCOORD_" + std::to_string(tex_coord)),
                                        {ElementType::Vec2}, 2 * n);
    const Accessor* color_accessor = attribute(document, primitive, "COLOR_0");
    // Gives both the count to expect and the step between vertices. Without an accessor the 4 has
    // no effect, as exact_values then returns nothing.
    const std::size_t color_width = color_accessor && color_accessor->element_type == ElementType::Vec3 ? 3 : 4;
    const auto color_values =
        exact_values(color_accessor, {ElementType::Vec3, ElementType::Vec4, ElementType::Mat2}, color_width * n);

    std::optional<std::uint64_t> texture, pbr_texture;
    // Without usable coordinates no texture is bound, not even an override.
    if (uv_values) {
      if (override_answer) {
        auto& textures = context.assets.textures;
        const auto same = std::find_if(textures.begin(), textures.end(), [&](const DrawTexture& t) {
          return t.key == override_answer->key && t.sampler == override_answer->sampler;
        });
        if (same == textures.end()) textures.push_back(std::move(*override_answer));
        texture = pbr_texture =
            static_cast<std::uint64_t>(same == textures.end() ? textures.size() - 1 : same - textures.begin());
      } else {
        const auto base = texture_reference(base_color_texture(material), nullptr);
        const auto base_slot = base ? build_draw_textures(context, *base) : std::nullopt;
        if (base_slot) {
          texture = pbr_texture = base_slot;
        } else if (const auto emissive_index = texture_reference(emissive, nullptr)) {
          // An emissive texture standing in for the base colour goes to the PBR material alone;
          // the engine material then has no texture.
          pbr_texture = build_draw_textures(context, *emissive_index);
        }
      }
    }
    DrawMaterial draw_material = engine_material(material, texture, color_values.has_value());
    draw_material.pbr = pbr_material(material, pbr_texture, color_values.has_value());
    out.materials.push_back(draw_material);
    // Asks about set 0 whichever set was loaded above, and checks the size without decoding.
    const bool has_uv0 = fits(attribute(document, primitive, "TEXCOORD_0"), {ElementType::Vec2}, 2 * n);
    out.primitives.push_back({material_index, primitive_ordinal, has_uv0});

    // Vertices: a primitive with its own normals keeps its vertices; one without gets three
    // per kept triangle, each with the triangle's face normal.
    const std::uint64_t b = draw.positions.size() / 3;
    const auto material_number = static_cast<std::uint16_t>(out.materials.size() - 1);
    // A cube of 8 vertices and 12 triangles stays at 8 with its own normals and becomes 36 without
    // them.
    const std::size_t emitted = normals ? n : 3 * triangles.size();
    // The first primitive with UVs starts the stream, so the vertices before it need filler to
    // keep it parallel to the positions. They get u 0 and v 1, the same values emit writes for a
    // primitive without UVs.
    if (uv_values && !any_uvs) {
      uvs.assign(2 * b, 0.0f);
      for (std::size_t k = 1; k < uvs.size(); k += 2) uvs[k] = 1.0f;
    }
    // Earlier vertices become opaque white, which leaves their material colour as it is when
    // multiplied in.
    if (color_values && !any_colors) colors.assign(4 * b, 255);
    any_uvs = any_uvs || uv_values.has_value();
    any_colors = any_colors || color_values.has_value();
    grow_by(draw.positions, 3 * emitted);
    grow_by(draw.normals, 3 * emitted);
    if (any_uvs) grow_by(uvs, 2 * emitted);
    if (any_colors) grow_by(colors, 4 * emitted);
    const std::size_t first_index = draw.indices.size();
    grow_by(draw.indices, 3 * triangles.size());
    // Taken after the growth, which may move the storage. The indices must not grow again while
    // this pointer is in use.
    std::uint32_t* index_out = draw.indices.data() + first_index;
    // Emitted vertex e (from the primitive's first) takes source vertex s and the normal.
    const auto emit = [&](std::size_t e, std::uint32_t s, const auto& normal, std::size_t first) {
      const std::size_t v = b + e;
      for (int a = 0; a < 3; ++a) {
        draw.positions[3 * v + a] = static_cast<float>(positions[3 * s + a]);
        draw.normals[3 * v + a] = static_cast<float>(normal[first + a]);
      }
      if (any_uvs) {
        uvs[2 * v] = uv_values ? static_cast<float>((*uv_values)[2 * s]) : 0.0f;
        // The v axis is flipped, so a stored 0.25 becomes 0.75.
        uvs[2 * v + 1] = uv_values ? static_cast<float>(1 - (*uv_values)[2 * s + 1]) : 1.0f;
      }
      if (any_colors) {
        std::uint8_t* out_colour = &colors[4 * v];
        if (color_values) {
          const Components& c = *color_values;
          const std::size_t f = color_width * s;
          out_colour[0] = srgb_byte(c[f]), out_colour[1] = srgb_byte(c[f + 1]), out_colour[2] = srgb_byte(c[f + 2]);
          // Alpha is not a colour, so it skips the sRGB curve. Three-component colours are opaque.
          out_colour[3] = color_width == 4 ? to_byte(unit(c[f + 3])) : 255;
        } else {
          std::fill_n(out_colour, 4, 255);
        }
      }
    };
    if (normals) {
      // All source vertices are written, even those no triangle uses, so an index needs nothing
      // but the offset: with b = 100, the triangle (0, 2, 1) becomes 100, 102, 101.
      for (std::uint32_t v = 0; v < n; ++v) emit(v, v, *normals, 3 * v);
      for (const auto& t : triangles) {
        for (std::uint32_t c : t) *index_out++ = static_cast<std::uint32_t>(b + c);
      }
    } else {
      for (std::size_t k = 0; k < triangles.size(); ++k) {
        const auto& t = triangles[k];
        const auto corner_of = [&](std::uint32_t s) {
          return std::array<double, 3>{positions[3 * s], positions[3 * s + 1], positions[3 * s + 2]};
        };
        // Corners come from the morphed and skinned positions, so the flat normal fits the shape
        // as drawn.
        const auto a = corner_of(t[0]), p = corner_of(t[1]), q = corner_of(t[2]);
        const double u[3] = {p[0] - a[0], p[1] - a[1], p[2] - a[2]};
        const double w[3] = {q[0] - a[0], q[1] - a[1], q[2] - a[2]};
        // The cross product of two edges, which points to the side from which the corners run
        // counter-clockwise. Corners (0,0,0), (1,0,0), (0,1,0) give (0,0,1).
        double f[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
        const double inverse = 1 / std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
        // A triangle without area has length 0 and an infinite inverse, and a length that
        // overflows has the inverse 0. Both get a zero normal instead of NaN, as do corners with
        // NaN.
        for (double& c : f) c = std::isfinite(inverse) && inverse > 0 ? c * inverse : 0.0;
        for (std::size_t corner = 0; corner < 3; ++corner) {
          emit(3 * k + corner, t[corner], f, 0);
          *index_out++ = static_cast<std::uint32_t>(b + 3 * k + corner);
        }
      }
    }
    // One number per triangle, in the order of the indices.
    draw.triangle_materials.insert(draw.triangle_materials.end(), triangles.size(), material_number);
    // Counts the vertices of the source, not the copies made for flat normals.
    out.vertex_count += n;

    // The pose copy.
    if (pose) {
      std::vector<std::uint32_t> sources(emitted);  // the source vertex of each emitted one
      for (std::size_t e = 0; e < emitted; ++e) {
        // Follows the order used by emit. Without own normals, emitted vertex 4 is corner 1 of
        // triangle 1.
        sources[e] = normals ? static_cast<std::uint32_t>(e) : triangles[e / 3][e % 3];
      }
      const std::uint64_t first = pose->positions.size() / 3;
      for (std::uint32_t s : sources) {
        for (int a = 0; a < 3; ++a) pose->positions.push_back(static_cast<float>(base_positions[3 * s + a]));
        for (int a = 0; a < 3; ++a)
          pose->normals.push_back(normals ? static_cast<float>(base_normals[3 * s + a]) : 0.0f);
      }
      // A half-open range of vertices whose stored normals are zero placeholders; their normals
      // have to be worked out from the posed triangles.
      if (!normals) pose->flat_ranges.push_back({first, first + sources.size()});
      // A target first seen in this primitive gets zero deltas for all vertices before it. If 10
      // vertices are already stored, each of its two streams starts with 30 zeros.
      while (pose->morph_targets.size() < targets.size()) {
        pose->morph_targets.push_back({std::vector<float>(3 * first, 0.0f), std::vector<float>(3 * first, 0.0f)});
      }
      // Runs over all targets known so far, not just this primitive's, so that each stream grows
      // by the same number of vertices. Targets it lacks, or whose length does not match, add
      // zeros.
      for (std::size_t i = 0; i < pose->morph_targets.size(); ++i) {
        MorphDeltas& deltas = pose->morph_targets[i];
        for (const char* name : {"POSITION", "NORMAL"}) {
          std::vector<float>& into = name[0] == 'P' ? deltas.positions : deltas.normals;
          std::optional<Components> values;
          if (i < targets.size()) {
            const Accessor* accessor = target_accessor(document, targets[i], name);
            if (accessor) values = exact_values(accessor, {ElementType::Vec3}, 3 * n);
          }
          for (std::uint32_t s : sources) {
            for (int a = 0; a < 3; ++a) into.push_back(values ? static_cast<float>((*values)[3 * s + a]) : 0.0f);
          }
        }
      }
      if (pose->skin) {
        // Primitives that were not skinned get default influences, which keeps the list as long as
        // the positions.
        for (std::uint32_t s : sources) pose->skin->influences.push_back(skinned ? influences[s] : SkinInfluence{});
      }
    }
  }

  // With no triangle left no mesh is stored and has_mesh stays false, but the materials, boxes and
  // counts gathered so far are still returned.
  if (!draw.indices.empty()) {
    if (any_uvs) draw.uvs = std::move(uvs);
    if (any_colors) draw.colors = std::move(colors);
    context.assets.meshes.push_back(std::make_shared<const DrawMesh>(std::move(draw)));
    out.has_mesh = true;
    out.mesh = context.assets.meshes.size() - 1;
    // Without a skin or morph targets there is nothing to pose again, so the copy is dropped.
    if (pose && (pose->skin || !pose->morph_targets.empty())) {
      pose->mesh = out.mesh;
      out.vertices = std::move(pose);
    }
  }
  return out;
}

std::uint64_t draw_mesh_bytes_bound(const core::GltfDocument& document, std::uint64_t mesh, bool pose_copy,
                                    bool skinned) {
  const auto primitives = core::mesh_primitives(document.root, mesh);
  std::uint64_t targets = 0;  // the pose copy keeps every target for every vertex
  for (const JsonObject* primitive : primitives) {
    // The largest count applies to all primitives, because the pose copy fills in zeros where one
    // has fewer targets.
    targets = std::max<std::uint64_t>(targets, core::primitive_target_accessors(*primitive).size());
  }
  std::uint64_t total = 0;
  std::uint64_t kept = 0;
  for (const JsonObject* primitive : primitives) {
    if (kept == kMaxMeshPrimitives) break;
    const Accessor* position = attribute(document, *primitive, "POSITION");
    if (!position || position->element_type != ElementType::Vec3) continue;
    const auto mode = primitive_mode(*primitive);
    if (!mode) continue;
    ++kept;
    const std::uint64_t n = position->element_count();
    std::uint64_t m = n;
    if (const auto indices = core::json_index_value(primitive->get("indices"))) {
      const Accessor* accessor = accessor_at(document, indices);
      if (!accessor) continue;
      m = accessor->data.size() / core::component_size(accessor->component_type);
    }
    // The same count as in triangles_of before any are dropped, found without reading a single
    // index.
    const std::uint64_t triangles = *mode == 4 ? m / 3 : (m >= 3 ? m - 2 : 0);
    const Accessor* normal = attribute(document, *primitive, "NORMAL");
    const bool own_normals = normal && normal->element_type == ElementType::Vec3 && normal->element_count() == n;
    // Mirrors the choice in build_draw_meshes between shared vertices and three per triangle. The
    // 36 bytes below are 12 for the position, 12 for the normal, 8 for the UV and 4 for the
    // colour; the 14 are three u32 indices and one u16 material number.
    const std::uint64_t emitted = own_normals ? n : 3 * triangles;
    // Positions, normals, UVs and colours per vertex; an index and a material number per corner.
    total += emitted * 36 + triangles * 14;
    // Every target is decoded for the box and the morph, positions and normals in f64.
    total += n * 48 * targets;
    if (pose_copy) {
      // Per vertex, 24 bytes of position and normal in f32, the same again for each target, and 24
      // for an influence of four u16 joints and four f32 weights.
      total += emitted * (24 + 24 * targets + (skinned ? 24 : 0));
    }
  }
  return total;
}

std::uint64_t draw_mesh_bytes(const DrawMesh& mesh) {
  // Floats and indices take 4 bytes each, material numbers 2 and colour components 1. Absent UV
  // and colour streams add nothing.
  return 4 * (mesh.positions.size() + mesh.normals.size() + mesh.indices.size()) + 2 * mesh.triangle_materials.size() +
         (mesh.uvs ? 4 * mesh.uvs->size() : 0) + (mesh.colors ? mesh.colors->size() : 0);
}

std::uint64_t draw_vertices_bytes(const DrawVertices& vertices) {
  std::uint64_t total = 4 * (vertices.positions.size() + vertices.normals.size());
  for (const MorphDeltas& deltas : vertices.morph_targets)
    total += 4 * (deltas.positions.size() + deltas.normals.size());
  // An influence is counted at 24 bytes, as in draw_mesh_bytes_bound, so the two figures can be
  // compared.
  if (vertices.skin) total += 24 * vertices.skin->influences.size();
  return total;
}

}  // namespace vantolin::ui
