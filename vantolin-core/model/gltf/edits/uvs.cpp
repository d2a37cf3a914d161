// TEXCOORD_0 of a glTF model to and from the UV editor's map.
#include "vantolin-core/model/gltf/edits/uvs.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "foundation/number_text.h"
#include "vantolin-core/model/gltf/accessors/accessor_uses.h"
#include "vantolin-core/model/gltf/document/document_helpers.h"
#include "vantolin-core/model/gltf/document/index_value.h"
#include "vantolin-core/model/gltf/document/json_lookup.h"
#include "vantolin-core/model/gltf/read/read.h"
#include "vantolin-core/model/gltf/scene/scene_data.h"
#include "vantolin-core/model/gltf/write/write.h"

namespace vantolin::core {

namespace {

using gltf_detail::array_member;
using gltf_detail::object_member;

// Carries TEXCOORD_0 out of a glTF document into one map with a UV per triangle corner, and back
// again. read_glb_uvs gathers stored UVs and corners per primitive, uv_mesh_from_primitives lays
// them end to end with V flipped, and changed_uv_primitives later compares the map with its kept
// reference and undoes the flip. The resulting edits go into a document through apply_uv_edits,
// which write_glb_uvs wraps for whole GLB files. Building and comparing need the same primitive
// list in the same order, because corner offsets are matched by position. NaN stands for a
// coordinate that has no stored value.
constexpr float kNan = std::numeric_limits<float>::quiet_NaN();

// Takes the first two components of each element, whatever its width: six values of width 3 give
// two vertices, read from values 0, 1 and 3, 4.
std::vector<float> stored_uvs(const Accessor& accessor) {
  const std::vector<float> values = read_accessor_elements(accessor);
  const std::size_t w = element_width(accessor.element_type);
  const std::size_t count = values.size() / w;
  std::vector<float> out(2 * count);
  for (std::size_t l = 0; l < count; ++l) {
    out[2 * l] = values[l * w];
    out[2 * l + 1] = w >= 2 ? values[l * w + 1] : kNan;
  }
  return out;
}

std::string mesh_primitive(std::uint64_t mesh, std::uint64_t primitive) {
  return "mesh " + std::to_string(mesh) + " primitive " + std::to_string(primitive);
}

}  // namespace

GlbUvs read_glb_uvs(const GltfDocument& document) {
  GlbUvs out;
  const JsonObject& root = document.root;
  const std::size_t accessor_count = document.accessors.size();
  const JsonArray* materials = array_member(root, "materials");
  const std::size_t material_count = materials ? materials->size() : 0;
  std::size_t without_uvs = 0;
  std::size_t without_faces = 0;
  std::size_t moving_targets = 0;

  for_each_primitive_object(
      root, [&](std::uint64_t m, std::uint64_t p, const JsonObject& mesh, const JsonObject& primitive) {
        // The face check comes first, so a primitive lacking both triangles and UVs is counted
        // only among those without faces.
        auto corners = primitive_triangle_list(document, primitive);
        if (!corners) {
          ++without_faces;
          return;
        }
        const auto uv = primitive_attribute_index(primitive, "TEXCOORD_0");
        if (!uv || *uv >= accessor_count) {
          ++without_uvs;
          return;
        }
        for (const auto& target : primitive_target_accessors(primitive)) {
          const bool moves = std::any_of(target.begin(), target.end(), [&](const AttributeAccessor& a) {
            return a.semantic == "TEXCOORD_0" && a.accessor < accessor_count;
          });
          if (moves) {
            ++moving_targets;
            // Stopping at the first such target counts the primitive once, however many of its
            // targets move UVs.
            break;
          }
        }
        UvPrimitive entry{.material = json_index_below(primitive.get("material"), material_count),
                          .mesh_name = object_name(mesh),
                          .uvs = stored_uvs(document.accessors[*uv]),
                          .corner_count = corners->size(),
                          .mesh = m,
                          .primitive = p};
        // Moved only after the initializer above has read corners->size(), which would no longer
        // hold the count afterwards.
        entry.corners = std::move(*corners);
        out.primitives.push_back(std::move(entry));
      });
  if (without_uvs > 0) {
    out.warnings.push_back(std::to_string(without_uvs) + " primitive(s) have no TEXCOORD_0 and are not shown");
  }
  if (without_faces > 0) {
    out.warnings.push_back(std::to_string(without_faces) +
                           " point or line primitive(s) have no faces to unwrap and are not shown");
  }
  if (moving_targets > 0) {
    out.warnings.push_back(std::to_string(moving_targets) +
                           " primitive(s) have morph targets that move UVs; the editor shows and edits the base UVs");
  }

  for (std::size_t i = 0; i < material_count; ++i) {
    UvMaterial entry;
    const JsonObject* material = (*materials)[i].if_object();
    if (material && !material->empty()) {
      entry.name = object_name(*material);
      const JsonObject* pbr = object_member(*material, "pbrMetallicRoughness");
      const JsonObject* base = pbr ? object_member(*pbr, "baseColorTexture") : nullptr;
      const auto texture = base ? json_index_value(base->get("index")) : std::nullopt;
      if (texture) entry.base_color_image = texture_image_source(document, *texture);
    }
    // Pushed even for an entry that is empty or not an object, so that positions here stay equal
    // to the material indices held by the primitives.
    out.materials.push_back(std::move(entry));
  }
  return out;
}

std::optional<GlbUvMesh> uv_mesh_from_primitives(std::span<const UvPrimitive> primitives) {
  if (primitives.empty()) return std::nullopt;
  GlbUvMesh out;
  // Running totals of corners: counts of 6 and 3 give offsets 0, 6, 9, so primitive i owns the
  // corners from offset i up to offset i + 1.
  out.corner_offsets.push_back(0);
  for (const UvPrimitive& p : primitives) {
    out.corner_offsets.push_back(out.corner_offsets.back() + static_cast<std::uint32_t>(p.corner_count));
  }
  const std::size_t corners = out.corner_offsets.back();

  std::vector<float> corner_uvs(2 * corners, kNan);
  std::vector<std::uint16_t> corner_slot(corners, 0);
  for (std::size_t i = 0; i < primitives.size(); ++i) {
    const UvPrimitive& p = primitives[i];
    // Primitives with the same material share a slot, numbered by first appearance; those without
    // a material share one too, since empty optionals compare equal. Materials 4, none, 4 give
    // slots 0, 1, 0.
    std::size_t slot = 0;
    while (slot < out.material_slots.size() && out.material_slots[slot] != p.material) ++slot;
    if (slot == out.material_slots.size()) out.material_slots.push_back(p.material);
    const std::size_t o = out.corner_offsets[i];
    for (std::size_t k = 0; k < p.corner_count && o + k < corners; ++k) {
      // A corner missing from the list gets an index past every UV, so both lookups below yield
      // NaN.
      const std::size_t n = k < p.corners.size() ? p.corners[k] : p.uvs.size();
      // The bounds for u and v differ so that an odd-length list still gives up its last u: with 5
      // floats, vertex 2 has a u but its v is NaN.
      const float u = n < (p.uvs.size() + 1) / 2 ? p.uvs[2 * n] : kNan;
      const float v = n < p.uvs.size() / 2 ? p.uvs[2 * n + 1] : kNan;
      corner_uvs[2 * (o + k)] = u;
      corner_uvs[2 * (o + k) + 1] = 1.0f - v;
      corner_slot[o + k] = static_cast<std::uint16_t>(slot);
    }
  }
  const std::size_t triangles = corners / 3;
  std::vector<std::uint32_t> face_offsets(triangles + 1);
  std::vector<std::uint16_t> face_material(triangles);
  for (std::size_t t = 0; t <= triangles; ++t) face_offsets[t] = static_cast<std::uint32_t>(3 * t);
  // Corners of a triangle come from one primitive when its corner count is a multiple of three, so
  // the first corner's slot serves for the face.
  for (std::size_t t = 0; t < triangles; ++t) face_material[t] = corner_slot[3 * t];

  // Copied before the move below empties corner_uvs; later comparisons depend on this untouched
  // copy.
  out.reference_corner_uvs = corner_uvs;
  out.map = build_uv_map(std::move(corner_uvs), std::move(face_offsets), std::move(face_material));
  return out;
}

std::vector<UvEdit> changed_uv_primitives(std::span<const UvPrimitive> primitives, const GlbUvMesh& mesh) {
  std::vector<UvEdit> out;
  const std::vector<float>& current = mesh.map.corner_uvs;
  const std::vector<float>& reference = mesh.reference_corner_uvs;
  for (std::size_t i = 0; i < primitives.size() && i + 1 < mesh.corner_offsets.size(); ++i) {
    const UvPrimitive& p = primitives[i];
    const std::size_t o = mesh.corner_offsets[i];
    std::optional<std::vector<float>> uvs;
    for (std::size_t k = 0; k < p.corner_count; ++k) {
      const std::size_t at = 2 * (o + k);
      if (at + 1 >= current.size() || at + 1 >= reference.size()) break;
      const float u = current[at];
      const float v = current[at + 1];
      // Skipping unchanged corners matters where several share a vertex: if only one of them
      // moved, the others must not write the old UV back over it. If several moved, the last in
      // corner order wins.
      if (u == reference[at] && v == reference[at + 1]) continue;
      // Starts from the stored values on the first difference, so vertices without a changed
      // corner keep their exact floats instead of passing through 1 - (1 - v), which can round.
      if (!uvs) uvs = p.uvs;
      if (k >= p.corners.size()) continue;
      const std::size_t n = p.corners[k];
      if (n < uvs->size() / 2) {
        (*uvs)[2 * n] = u;
        (*uvs)[2 * n + 1] = 1.0f - v;
      } else if (n < (uvs->size() + 1) / 2) {
        (*uvs)[2 * n] = u;
      }
    }
    if (uvs) out.push_back({.uvs = std::move(*uvs), .mesh = p.mesh, .primitive = p.primitive});
  }
  return out;
}

Result<std::vector<std::uint8_t>> write_glb_uvs(std::span<const std::uint8_t> glb, std::span<const UvEdit> edits,
                                                const DracoDecoder* draco) {
  auto document = load_gltf(glb, draco);
  if (!document) return fail(document.error());
  // The accessors are already decoded and the output is uncompressed, so the extension must not
  // remain in the JSON.
  remove_extension(document->root, "KHR_draco_mesh_compression");
  // The document is local, so a failing edit yields only an error and no partly edited file.
  if (auto applied = apply_uv_edits(*document, edits); !applied) return fail(applied.error());
  return write_glb(*document);
}

// Edits are applied in order and not rolled back: when one fails, those before it stay in the
// document. Each looks up its accessor index afresh, because an earlier edit may have changed the
// accessor list.
Result<void> apply_uv_edits(GltfDocument& document, std::span<const UvEdit> edits) {
  for (const UvEdit& edit : edits) {
    const JsonObject* primitive = primitive_object(document.root, edit.mesh, edit.primitive);
    const auto old = primitive ? primitive_attribute_index(*primitive, "TEXCOORD_0") : std::nullopt;
    if (!old || *old >= document.accessors.size()) {
      return fail(mesh_primitive(edit.mesh, edit.primitive) + " has no TEXCOORD_0 to replace");
    }
    const std::size_t vertices = document.accessors[*old].element_count();
    // Exactly one pair per vertex is required, matching the primitive's other attributes. Seven
    // floats for four vertices are refused and reported as 3.5 UVs.
    if (edit.uvs.size() != 2 * vertices) {
      return fail(mesh_primitive(edit.mesh, edit.primitive) + ": " +
                  js_number_to_string(static_cast<double>(edit.uvs.size()) / 2) + " UVs for " +
                  std::to_string(vertices) + " vertices");
    }
    Accessor fresh{.element_type = ElementType::Vec2, .component_type = ComponentType::F32};
    const std::string name = object_name(document.accessors[*old].members);
    if (!name.empty()) fresh.members.insert_str("name", name);
    // Four bytes per float, tightly packed: three vertices make 6 floats and 24 bytes.
    fresh.data.resize(4 * edit.uvs.size());
    for (std::size_t i = 0; i < edit.uvs.size(); ++i) {
      write_component_f64(ComponentType::F32, edit.uvs[i], std::span(fresh.data).subspan(4 * i, 4));
    }
    document.accessors.push_back(std::move(fresh));
    set_primitive_attribute(document.root, edit.mesh, edit.primitive, "TEXCOORD_0", document.accessors.size() - 1);
    // Counted after the primitive has been repointed, so its own former use no longer holds the
    // accessor. If two primitives share one, the first edit leaves it for the other, and the
    // second edit removes it.
    if (count_accessor_uses(document, *old) == 0) {
      RemovalMask mask(document.accessors.size(), false);
      mask[*old] = true;
      retain_accessors(document, mask);
    }
  }
  return {};
}

}  // namespace vantolin::core
