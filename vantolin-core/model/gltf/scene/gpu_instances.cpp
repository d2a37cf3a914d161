// The per-copy transforms of a node that uses EXT_mesh_gpu_instancing.
#include <algorithm>
#include <cmath>
#include <utility>

#include "vantolin-core/model/gltf/document/index_value.h"
#include "vantolin-core/model/gltf/scene/scene_data.h"

namespace vantolin::core {

// Reads the translation, rotation and scale accessors of an instanced node and turns them into one
// transform per copy. read_gpu_instances fetches each attribute through read_instance_attribute,
// which answers none for a bad index or an unsuitable element type, and then combines what was
// found. gpu_instance_count goes through the same lookups but takes only element counts, without
// decoding any data.
std::optional<std::vector<double>> read_instance_attribute(const JsonValue* attributes,
                                                           std::span<const Accessor> accessors,
                                                           std::string_view semantic, std::size_t width) {
  if (!attributes || !attributes->if_object()) return std::nullopt;
  const auto index = json_index_below(attributes->get(semantic), accessors.size());
  if (!index) return std::nullopt;
  const Accessor& accessor = accessors[*index];
  const ElementType type = accessor.element_type;
  const bool fits =
      width == 3 ? type == ElementType::Vec3 : width == 4 && (type == ElementType::Vec4 || type == ElementType::Mat2);
  if (!fits) return std::nullopt;
  return read_accessor_normalized(accessor);
}

std::optional<std::uint64_t> gpu_instance_count(const GltfDocument& document, std::uint64_t node) {
  const JsonValue* nodes = document.root.get("nodes");
  const JsonArray* list = nodes ? nodes->if_array() : nullptr;
  if (!list || node >= list->size()) return std::nullopt;
  const JsonValue* instancing = extension_value((*list)[node], "EXT_mesh_gpu_instancing");
  const JsonValue* attributes = instancing && instancing->if_object() ? instancing->get("attributes") : nullptr;
  if (!attributes || !attributes->if_object()) return std::nullopt;
  // Stays none until an attribute fits, so "no usable attribute" differs from a count of 0 given
  // by an empty accessor.
  std::optional<std::uint64_t> count;
  for (const auto& [semantic, width] :
       {std::pair<std::string_view, int>{"TRANSLATION", 3}, {"ROTATION", 4}, {"SCALE", 3}}) {
    const auto index = json_index_below(attributes->get(semantic), document.accessors.size());
    if (!index) continue;
    const ElementType type = document.accessors[*index].element_type;
    // Repeats the type rule of read_instance_attribute, with Mat2 accepted because it has four
    // components like Vec4. The two must change together, or this count would no longer match the
    // copies read_gpu_instances makes.
    const bool fits = width == 3 ? type == ElementType::Vec3 : type == ElementType::Vec4 || type == ElementType::Mat2;
    if (fits) count = std::max<std::uint64_t>(count.value_or(0), document.accessors[*index].element_count());
  }
  return count;
}

std::optional<GpuInstances> read_gpu_instances(const GltfDocument& document, std::uint64_t node) {
  const JsonValue* nodes = document.root.get("nodes");
  const JsonArray* list = nodes ? nodes->if_array() : nullptr;
  if (!list || node >= list->size()) return std::nullopt;
  const JsonValue* instancing = extension_value((*list)[node], "EXT_mesh_gpu_instancing");
  const JsonValue* attributes = instancing && instancing->if_object() ? instancing->get("attributes") : nullptr;
  // An attributes value that is not an object gets past this test, but each read below then
  // answers none, so the result is still none.
  if (!attributes) return std::nullopt;

  const auto t = read_instance_attribute(attributes, document.accessors, "TRANSLATION", 3);
  const auto r = read_instance_attribute(attributes, document.accessors, "ROTATION", 4);
  const auto s = read_instance_attribute(attributes, document.accessors, "SCALE", 3);
  if (!t && !r && !s) return std::nullopt;

  // The longest attribute sets the number of copies. With 9 translation values and 8 rotation
  // values, n = max(9 / 3, 8 / 4) = 3 and counts_disagreed is set, as rotation covers only two
  // copies. An absent attribute does not count as a disagreement.
  std::size_t n = 0;
  if (t) n = std::max(n, t->size() / 3);
  if (r) n = std::max(n, r->size() / 4);
  if (s) n = std::max(n, s->size() / 3);

  GpuInstances out;
  out.counts_disagreed = (t && t->size() / 3 != n) || (r && r->size() / 4 != n) || (s && s->size() / 3 != n);
  out.instances.resize(n);
  for (std::size_t k = 0; k < n; ++k) {
    NodeTransform& copy = out.instances[k];
    // Past the end of a shorter attribute, the copy keeps the value it got from resize. Rotation k
    // needs values 4k to 4k + 3, so 8 values serve k = 0 and 1 but not 2.
    if (r && 4 * k + 3 < r->size()) {
      std::array<double, 4> q = {(*r)[4 * k], (*r)[4 * k + 1], (*r)[4 * k + 2], (*r)[4 * k + 3]};
      const double sum = ((q[0] * q[0] + q[1] * q[1]) + q[2] * q[2]) + q[3] * q[3];
      const double length = std::sqrt(sum);
      // Zero length, NaN and overflow all fall back to the identity.
      if (sum > 0 && !std::isinf(length)) {
        // Scales the quaternion to unit length: (0, 0, 3, 4) has length 5 and becomes (0, 0, 0.6,
        // 0.8).
        for (double& c : q) c /= length;
        copy.rotation = q;
      }
    }
    if (t && 3 * k + 3 <= t->size()) copy.translation = {(*t)[3 * k], (*t)[3 * k + 1], (*t)[3 * k + 2]};
    if (s && 3 * k + 3 <= s->size()) copy.scale = {(*s)[3 * k], (*s)[3 * k + 1], (*s)[3 * k + 2]};
  }
  return out;
}

}  // namespace vantolin::core
