// Gathering a glTF primitive's vertex streams for HUBO: positions, normals, the first UVs,
// colours, and joints bound to the bones of the one skin.
#include <cmath>

#include "vantolin-core/model/cook/convert/steps.h"
#include "vantolin-core/model/gltf/document/document_helpers.h"
#include "vantolin-core/model/gltf/scene/scene_data.h"

namespace vantolin::core::cook_detail {

namespace {

// Copies one glTF primitive into the flat per-vertex arrays and triangle list of a
// PrimitiveStreams. gather_primitive starts from the positions, whose element count becomes the
// vertex count that the optional streams are measured against; one that does not match is left
// unset and the primitive is still kept. Joint slots are translated through the skin's joint list
// and the bone table, so the table must be built before a skinned primitive is gathered.
// Primitives that cannot be used, and those with morph targets, are tallied in the counts passed
// in.
const Accessor* attribute(const GltfDocument& document, const JsonObject& primitive, std::string_view name) {
  auto index = primitive_attribute_index(primitive, name);
  if (!index || *index >= document.accessors.size()) return nullptr;
  return &document.accessors[*index];
}

// The values in groups of N, when there is exactly one group per vertex.
template <std::size_t N>
std::optional<std::vector<std::array<float, N>>> per_vertex(const Accessor* accessor, std::uint64_t vertex_count) {
  if (!accessor) return std::nullopt;
  const std::vector<float> values = read_accessor_elements(*accessor);
  // Compares the number of whole groups with the vertex count, so the copy below stays inside the
  // values. Four-wide normals on 30 vertices hold 120 values, and 120 / 3 = 40 is not 30, so they
  // are dropped.
  if (values.size() / N != vertex_count) return std::nullopt;
  std::vector<std::array<float, N>> out(vertex_count);
  for (std::uint64_t v = 0; v < vertex_count; ++v) {
    for (std::size_t k = 0; k < N; ++k) out[v][k] = values[v * N + k];
  }
  return out;
}

// Takes the stride from the accessor's own type, so colours with and without alpha go through the
// same loop.
std::optional<std::vector<std::array<std::uint8_t, 4>>> colours_of(const Accessor* accessor,
                                                                   std::uint64_t vertex_count) {
  if (!accessor) return std::nullopt;
  const std::size_t width = element_width(accessor->element_type);
  // glTF allows neither one nor two colour components; such a stream is ignored.
  if (width < 3) return std::nullopt;
  const std::vector<float> values = read_accessor_elements(*accessor);
  if (values.size() / width != vertex_count) return std::nullopt;
  // Mat2 also holds four values and is read like Vec4. Every other type that gets here is given an
  // alpha of 255.
  const bool has_alpha = accessor->element_type == ElementType::Vec4 || accessor->element_type == ElementType::Mat2;
  std::vector<std::array<std::uint8_t, 4>> out(vertex_count);
  for (std::uint64_t v = 0; v < vertex_count; ++v) {
    const float* g = values.data() + v * width;
    out[v] = {colour_byte(g[0]), colour_byte(g[1]), colour_byte(g[2]),
              has_alpha ? colour_byte(g[3]) : std::uint8_t{255}};
  }
  return out;
}

}  // namespace

// Maps 0 to 1 onto 0 to 255, rounding halves up: 0.5 gives 127.5 and so 128. NaN is caught first
// because it would pass through the min and max, and converting it to an integer is undefined.
std::uint8_t colour_byte(float v) {
  if (std::isnan(v)) return 0;
  const float scaled = std::min(std::max(v, 0.0f), 1.0f) * 255.0f;
  return static_cast<std::uint8_t>(std::min(std::max(std::round(scaled), 0.0f), 255.0f));
}

const Accessor* primitive_positions(const GltfDocument& document, const JsonObject& primitive) {
  const Accessor* positions = attribute(document, primitive, "POSITION");
  // Positions of another width cannot be baked; they count with the left-out primitives.
  if (!positions || positions->element_type != ElementType::Vec3) return nullptr;
  return positions;
}

// Returns none only when the positions or the triangle list cannot be had. rigid_bone is read only
// for a rigid binding, and joints and bones only for a skinned one.
std::optional<PrimitiveStreams> gather_primitive(const GltfDocument& document, const JsonObject& primitive,
                                                 Binding binding, std::uint16_t rigid_bone,
                                                 std::span<const std::uint64_t> joints, const BoneTable& bones,
                                                 PrimitiveCounts& counts) {
  const Accessor* position_accessor = primitive_positions(document, primitive);
  std::optional<std::vector<std::uint32_t>> triangles;
  if (position_accessor) triangles = primitive_triangle_list(document, primitive);
  // Missing positions and an unusable triangle list both end here, so the primitive is counted
  // once and never reaches the morph count.
  if (!triangles) {
    ++counts.left_out;
    return std::nullopt;
  }
  if (!primitive_target_accessors(primitive).empty()) ++counts.morphs;

  PrimitiveStreams s;
  s.vertex_count = position_accessor->element_count();
  // Dereferenced without a test: this relies on primitive_positions having let through only Vec3
  // accessors, which give three values per element.
  s.positions = *per_vertex<3>(position_accessor, s.vertex_count);
  // A triangle naming a vertex the primitive lacks cannot be baked or written: dropped.
  s.indices.reserve(triangles->size());
  // Only whole triples are read: of 8 indices the last 2 are ignored. Vertices are not removed
  // with a dropped triangle, so the remaining indices keep their meaning.
  for (std::size_t t = 0; t + 2 < triangles->size(); t += 3) {
    const std::uint32_t* tri = triangles->data() + t;
    if (tri[0] < s.vertex_count && tri[1] < s.vertex_count && tri[2] < s.vertex_count) {
      s.indices.insert(s.indices.end(), tri, tri + 3);
    }
  }
  s.normals = per_vertex<3>(attribute(document, primitive, "NORMAL"), s.vertex_count);
  s.uvs = per_vertex<2>(attribute(document, primitive, "TEXCOORD_0"), s.vertex_count);
  s.colours = colours_of(attribute(document, primitive, "COLOR_0"), s.vertex_count);

  if (binding == Binding::Rigid) {
    // Each vertex gets its full weight on the one bone; the other three slots name bone 0 with
    // weight 0.
    s.joints.emplace(s.vertex_count, std::array<std::uint16_t, 4>{rigid_bone, 0, 0, 0});
    s.weights.emplace(s.vertex_count, std::array<float, 4>{1, 0, 0, 0});
  } else if (binding == Binding::Skinned) {
    auto raw_joints = per_vertex<4>(attribute(document, primitive, "JOINTS_0"), s.vertex_count);
    auto weights = per_vertex<4>(attribute(document, primitive, "WEIGHTS_0"), s.vertex_count);
    // Joints and weights are only of use together: if either is missing or of the wrong length,
    // both stay unset.
    if (raw_joints && weights) {
      std::vector<std::array<std::uint16_t, 4>> mapped(s.vertex_count);
      for (std::uint64_t v = 0; v < s.vertex_count; ++v) {
        for (int k = 0; k < 4; ++k) {
          const double j = std::trunc(static_cast<double>((*raw_joints)[v][k]));
          std::uint16_t bone = 0;
          // NaN and negative slots, and slots past the skin's joints, go to bone 0.
          if (j >= 0 && j < static_cast<double>(joints.size())) {
            // Two steps lead from slot to bone: with joints {7, 4}, slot 1 means node 4, whose
            // bone number is then looked up. A joint the table lacks, such as one outside the
            // scene, leaves bone 0.
            auto it = bones.node_to_bone.find(joints[static_cast<std::size_t>(j)]);
            if (it != bones.node_to_bone.end()) bone = it->second;
          }
          mapped[v][k] = bone;
        }
      }
      s.joints = std::move(mapped);
      // The weights are passed on as read, including those of slots sent to bone 0.
      s.weights = std::move(weights);
    }
  }
  return s;
}

}  // namespace vantolin::core::cook_detail
