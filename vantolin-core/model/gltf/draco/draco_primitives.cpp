// Draco-compressed primitives (KHR_draco_mesh_compression) decoded into their accessors
// while a document is read, so later passes see ordinary primitives.
#include "vantolin-core/model/gltf/document/index_value.h"
#include "vantolin-core/model/gltf/document/json_lookup.h"
#include "vantolin-core/model/gltf/read/read_steps.h"

namespace vantolin::core::gltf_detail {

namespace {

// Replaces Draco-compressed primitives with plain accessor data. decode_draco_primitives walks the
// meshes and hands each primitive that has a Draco object to decode_one, which decodes the buffer
// view and stores the results in the accessors the primitive names. Only after that succeeds is
// the extension removed from the primitive. The accessors, the had_view flags and the byte budget
// are shared by all primitives, and the first failure ends the walk.
constexpr std::string_view kDraco = "KHR_draco_mesh_compression";

// Holds references only. `draco` lies inside the primitive's own extensions, so the extension must
// stay in place until decoding is done.
struct PrimitiveDecode {
  const JsonObject& primitive;
  const JsonObject& draco;
  const std::string& context;
};

Result<void> decode_one(const PrimitiveDecode& job, const LoadedViews& loaded, std::vector<Accessor>& accessors,
                        std::vector<bool>& had_view, const DracoDecoder* decoder, ReadBudget& budget) {
  const std::string& context = job.context;
  // Checked per compressed primitive, so a document without any loads fine with no decoder.
  if (!decoder) return fail(context + ": the model is Draco-compressed, and there is no Draco decoder here.");
  auto view = read_index_member(job.draco, "bufferView", context);
  if (!view) return fail(view.error());
  if (!*view || **view >= loaded.views.size()) return fail(context + ": no bufferView to decode.");

  std::vector<DracoAttributeRequest> requests;
  std::vector<std::uint64_t> targets;
  const JsonObject* own = object_member(job.primitive, "attributes");
  if (const JsonObject* wanted = object_member(job.draco, "attributes")) {
    // Each attribute in the extension must also be an attribute of the primitive with a valid
    // accessor. Attributes that only the primitive has are left alone and keep their plain data.
    for (const JsonMember& member : *wanted) {
      std::optional<std::uint64_t> accessor;
      if (own) {
        const JsonObject::Found found = own->find_key(member.key);
        if (found.found) accessor = json_index_below(&own->members()[found.position].value, accessors.size());
      }
      const std::optional<std::uint64_t> id = json_index_value(&member.value);
      if (!accessor || !id) {
        return fail(context + ": attribute " + member.key.text + " does not match the primitive's.");
      }
      // Undoes the writer's cast: 4294967295 becomes -1 again. Asking for the accessor's own
      // component type means its declared type still fits the decoded bytes.
      requests.push_back({.unique_id = static_cast<std::int32_t>(static_cast<std::uint32_t>(*id)),
                          .component_type = accessors[*accessor].component_type});
      targets.push_back(*accessor);
    }
  }

  Result<DecodedDracoPrimitive> decoded = decoder->decode(loaded.view_bytes(**view), requests);
  if (!decoded) return fail(context + ": " + decoded.error());
  // The loop below indexes the decoded arrays by request number, so the counts must agree.
  if (decoded->attributes.size() != requests.size()) {
    return fail(context + ": the decoder gave " + std::to_string(decoded->attributes.size()) + " attributes for " +
                std::to_string(requests.size()) + " asked.");
  }

  // Missing or out-of-range indices are no error: the attributes are still stored and the decoded
  // indices are discarded.
  const std::optional<std::uint64_t> indices = json_index_below(job.primitive.get("indices"), accessors.size());
  // Exactly 65535 vertices already take 32-bit indices.
  const ComponentType index_type = decoded->point_count < 65535 ? ComponentType::U16 : ComponentType::U32;
  // The width follows the point count and not the type the accessor declared: 65534 points take 2
  // bytes per index, 65535 take 4.
  const std::uint64_t index_width = component_size(index_type);
  std::uint64_t bytes = indices ? decoded->indices.size() * index_width : 0;
  for (const auto& attribute : decoded->attributes) bytes += attribute.size();
  // Charged before any accessor is touched, so a refusal leaves them unchanged. For 300 indices
  // and 1000 points with F32 positions only, this is 600 + 12000 = 12600 bytes.
  if (auto taken = budget.take(bytes, context); !taken) return taken;

  for (std::size_t r = 0; r < requests.size(); ++r) {
    accessors[targets[r]].data = std::move(decoded->attributes[r]);
    had_view[targets[r]] = true;
  }
  if (indices) {
    Accessor& accessor = accessors[*indices];
    accessor.component_type = index_type;
    accessor.data = std::vector<std::uint8_t>(decoded->indices.size() * index_width);
    std::uint8_t* out = accessor.data.data();
    for (std::uint32_t index : decoded->indices) {
      // Writes the low byte first whatever the host's byte order: index 258 in two bytes becomes
      // 2, 1.
      for (std::uint64_t b = 0; b < index_width; ++b) *out++ = static_cast<std::uint8_t>(index >> (8 * b));
    }
    had_view[*indices] = true;
  }
  return ok();
}

}  // namespace

Result<void> decode_draco_primitives(JsonObject& root, const LoadedViews& loaded, std::vector<Accessor>& accessors,
                                     std::vector<bool>& had_view, const DracoDecoder* draco, ReadBudget& budget) {
  JsonArray* meshes = array_member(root, "meshes");
  if (!meshes) return ok();
  for (std::size_t m = 0; m < meshes->size(); ++m) {
    JsonObject* mesh = (*meshes)[m].if_object();
    JsonArray* primitives = mesh ? array_member(*mesh, "primitives") : nullptr;
    if (!primitives) continue;
    for (std::size_t p = 0; p < primitives->size(); ++p) {
      JsonObject* primitive = (*primitives)[p].if_object();
      JsonObject* extensions = primitive ? object_member(*primitive, "extensions") : nullptr;
      const JsonObject* compressed = extensions ? object_member(*extensions, kDraco) : nullptr;
      if (!compressed) continue;
      const std::string context =
          "mesh " + std::to_string(m) + " primitive " + std::to_string(p) + ": " + std::string(kDraco);
      if (auto done = decode_one({*primitive, *compressed, context}, loaded, accessors, had_view, draco, budget);
          !done) {
        return done;
      }
      // `compressed` points into this object and dangles from here on. An extensions object left
      // empty is removed as well.
      extensions->remove(kDraco);
      if (extensions->empty()) primitive->remove("extensions");
    }
  }
  return ok();
}

}  // namespace vantolin::core::gltf_detail
