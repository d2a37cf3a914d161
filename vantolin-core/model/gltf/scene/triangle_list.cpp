// A glTF primitive's triangles as a flat list of vertex indices, for the triangle, strip
// and fan modes.
#include "vantolin-core/model/gltf/accessors/component_bytes.h"
#include "vantolin-core/model/gltf/document/document_helpers.h"
#include "vantolin-core/model/gltf/document/index_value.h"
#include "vantolin-core/model/gltf/scene/scene_data.h"

namespace vantolin::core {

// Reads a primitive's index accessor, or counts up through its vertices when there is none, and
// then expands strips and fans so that every three output values form one triangle. A missing
// position or another mode gives nullopt, while too few vertices give an empty list.
std::optional<std::vector<std::uint32_t>> primitive_triangle_list(const GltfDocument& document,
                                                                  const JsonObject& primitive) {
  const auto position = primitive_attribute_index(primitive, "POSITION");
  if (!position || *position >= document.accessors.size()) return std::nullopt;
  const std::size_t vertex_count = document.accessors[*position].element_count();

  const auto indices = json_index_below(primitive.get("indices"), document.accessors.size());
  const Accessor* index_accessor = indices ? &document.accessors[*indices] : nullptr;
  const std::size_t c = index_accessor ? index_accessor->element_count() : vertex_count;

  std::uint64_t mode = 4;
  if (const auto m = json_index_value(primitive.get("mode"))) mode = *m & 0xFFFFFFFFu;
  if (mode != 4 && mode != 5 && mode != 6) return std::nullopt;

  std::vector<std::uint32_t> values(c);
  if (index_accessor) {
    const std::size_t stride = element_size(index_accessor->element_type, index_accessor->component_type);
    const std::uint8_t* p = index_accessor->data.data();
    gltf_detail::with_component(index_accessor->component_type, [&](auto k) {
      constexpr ComponentType kType = decltype(k)::value;
      // Indices of each component type are brought to 32 bits, stepping one packed element at a
      // time.
      for (std::size_t i = 0; i < c; ++i)
        values[i] = static_cast<std::uint32_t>(
            gltf_detail::wrap_integer(gltf_detail::load_component<kType>(p + i * stride), 32));
    });
  } else {
    for (std::size_t i = 0; i < c; ++i) values[i] = static_cast<std::uint32_t>(i);
  }

  if (mode == 4) {
    // Drops an incomplete last triangle: 8 values become 8 / 3 * 3 = 6.
    values.resize(c / 3 * 3);
    return values;
  }
  std::vector<std::uint32_t> out;
  // The test keeps the unsigned c - 2 from wrapping around.
  out.reserve(c > 2 ? 3 * (c - 2) : 0);
  if (mode == 5) {
    for (std::size_t i = 0; i + 2 < c; ++i) {
      // Odd triangles swap their first two corners to keep the winding: 0, 1, 2, 3 gives (0, 1, 2)
      // and (2, 1, 3).
      const bool odd = i % 2 == 1;
      out.insert(out.end(), {values[odd ? i + 1 : i], values[odd ? i : i + 1], values[i + 2]});
    }
  } else {
    // Every triangle shares the first vertex: four vertices give (0, 1, 2) and (0, 2, 3).
    for (std::size_t i = 1; i + 1 < c; ++i) out.insert(out.end(), {values[0], values[i], values[i + 1]});
  }
  return out;
}

}  // namespace vantolin::core
