// Draco compression of a glTF document: each distinct accessor key of the chosen
// primitives encoded once, and the definitions of the compressed accessors.
#include <cassert>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>

#include "vantolin-core/model/gltf/accessors/accessor_uses.h"
#include "vantolin-core/model/gltf/draco/compress.h"
#include "vantolin-core/model/gltf/document/document_helpers.h"
#include "vantolin-core/model/gltf/draco/draco_glb.h"
#include "vantolin-core/model/gltf/draco/draco_selection.h"
#include "vantolin-core/model/gltf/document/index_value.h"

namespace vantolin::core {

namespace {

// Encodes the primitives picked by list_draco_primitives and collects what the GLB writer needs.
// All work happens on a clone, and accessor indices refer to that clone. Compression::encode turns
// one primitive into a DracoEncoding and appends its new accessor definitions to a list shared by
// all encodings, so a definition's position is its final accessor number. compress_with_draco
// calls it for keys that have no encoding yet, then passes everything to write_draco_glb. An
// encoder failure costs a note and leaves the primitive plain; any other failure ends the run.
constexpr std::string_view kExtension = "KHR_draco_mesh_compression";

// The kind picks the quantization bits. "COLOR_0" gives Color and "TEXCOORD_1" gives TexCoord,
// while "TANGENT" or "JOINTS_0" falls through to Generic. The match is case-sensitive.
DracoAttributeKind attribute_kind(std::string_view semantic) {
  if (semantic == "POSITION") return DracoAttributeKind::Position;
  if (semantic == "NORMAL") return DracoAttributeKind::Normal;
  if (semantic.starts_with("COLOR_")) return DracoAttributeKind::Color;
  if (semantic.starts_with("TEXCOORD_")) return DracoAttributeKind::TexCoord;
  return DracoAttributeKind::Generic;
}

// Saturating: negatives and NaN give 0, fractions are cut off.
std::vector<std::uint32_t> index_values(const Accessor& accessor) {
  const std::vector<double> values = read_accessor_f64(accessor);
  std::vector<std::uint32_t> out(values.size());
  for (std::size_t i = 0; i < values.size(); ++i) {
    const double v = values[i];
    // The negated test comes first because NaN fails every comparison and must not reach the cast,
    // which is undefined for NaN and for values out of range. So 2.7 gives 2, -1 gives 0 and 5e9
    // gives 4294967295.
    out[i] = !(v > 0) ? 0 : v >= 4294967295.0 ? 4294967295u : static_cast<std::uint32_t>(v);
  }
  return out;
}

// The trip through float makes the bounds equal to what a 32-bit float can hold: 0.1 comes out as
// 0.10000000149011612.
JsonArray rounded_to_f32(const std::vector<double>& values) {
  JsonArray out;
  out.reserve(values.size());
  for (const double v : values) out.emplace_back(static_cast<double>(static_cast<float>(v)));
  return out;
}

// Accessors used as POSITION by a primitive or by a morph target; these are the ones whose
// compressed definitions get "max" and "min". The set goes by accessor, so one that also serves
// another semantic gets bounds too.
std::set<std::uint64_t> position_accessors(const GltfDocument& document) {
  std::set<std::uint64_t> out;
  for_each_accessor_use(document, [&](const AccessorUse& use, const JsonValue& value) {
    const std::string* semantic = nullptr;
    if (const auto* a = std::get_if<accessor_use::Attribute>(&use)) semantic = &a->semantic;
    if (const auto* t = std::get_if<accessor_use::TargetAttribute>(&use)) semantic = &t->semantic;
    if (!semantic || *semantic != "POSITION") return;
    if (auto index = json_index_value(&value)) out.insert(*index);
  });
  return out;
}

// The state of one compression, on the caller's working copy.
class Compression {
 public:
  // The document, encoder and options are held by reference and must outlive this object. The
  // position set is taken once, here, so the document's accessor references must not be renumbered
  // afterwards.
  Compression(GltfDocument& working, const DracoEncoder& encoder, const DracoEncodeOptions& options)
      : working_(working), encoder_(encoder), options_(options), positions_(position_accessors(working)) {}

  // The encoding of the primitive, none when the encoder failed (a note says so), or the
  // message that ends the whole compression.
  Result<std::optional<DracoEncoding>> encode(const DracoPrimitive& entry) {
    // The entry must come from a listing of this same working document, since its mesh and
    // primitive numbers are looked up in it.
    const JsonObject* primitive = primitive_object(working_.root, entry.mesh, entry.primitive);
    assert(primitive);
    const bool has_targets = !primitive_target_accessors(*primitive).empty();
    bool has_sparse = false;
    std::vector<AttributeAccessor> encoded;
    for (AttributeAccessor& a : attribute_accessors(primitive->get("attributes"))) {
      assert(a.accessor < working_.accessors.size());
      const Accessor& accessor = working_.accessors[a.accessor];
      // A sparse accessor stays out of the Draco data and remains a plain accessor of the
      // primitive. This test precedes the component type check, so a sparse F64 attribute does not
      // end the compression.
      if (accessor.sparse) {
        has_sparse = true;
        continue;
      }
      // Returned as an error and not as a note, so one such attribute stops the whole document.
      if (accessor.component_type == ComponentType::F64 || accessor.component_type == ComponentType::F16) {
        return fail("Unexpected component type, \"" + std::to_string(component_type_code(accessor.component_type)) +
                    "\".");
      }
      encoded.push_back(std::move(a));
    }
    const auto indices_index = json_index_value(primitive->get("indices"));
    assert(indices_index && *indices_index < working_.accessors.size());
    const Accessor& indices = working_.accessors[*indices_index];

    // Runs parallel to `encoded`: entry i here, encoded[i] and the encoder's attribute id i
    // describe the same attribute. The data spans view the working document's accessors, which
    // must not change during the call.
    std::vector<DracoEncodeAttribute> attributes;
    attributes.reserve(encoded.size());
    for (const AttributeAccessor& a : encoded) {
      const Accessor& accessor = working_.accessors[a.accessor];
      attributes.push_back({.data = accessor.data,
                            .components = element_width(accessor.element_type),
                            .component_type = accessor.component_type,
                            .kind = attribute_kind(a.semantic)});
    }
    DracoEncodeOptions call = options_;
    // Morph target and sparse data stay outside the Draco data and address vertices by number. A
    // delta for vertex 7 must still meet vertex 7 after decoding, so points may be neither
    // reordered nor merged.
    const bool plain_order = has_targets || has_sparse;
    if (plain_order) call.method = 0;
    call.deduplicate = !plain_order;

    auto result = encoder_.encode(index_values(indices), attributes, call);
    if (!result) {
      // The encoder's texts carry no full stop of their own.
      std::string reason = result.error();
      if (!reason.ends_with('.')) reason += '.';
      notes.push_back("[" + std::string(kExtension) + "]: " + reason + " Skipping primitive compression.");
      return std::optional<DracoEncoding>();
    }
    // Ids are paired with semantics by position below, so a different count would leave attributes
    // without an id or read past the end.
    if (result->attribute_ids.size() != attributes.size()) {
      return fail("[" + std::string(kExtension) + "] The encoder gave " + std::to_string(result->attribute_ids.size()) +
                  " attribute ids for " + std::to_string(attributes.size()) + " attributes.");
    }

    DracoEncoding encoding{.data = std::move(result->data)};
    // The counts come from the encoder's result and not from the source accessor, because
    // deduplication can change how many points there are.
    JsonObject indices_def = compressed_accessor_def(indices, result->index_count, false);
    // Indices too narrow for the encoded points are widened; 4- and 8-byte types never change.
    const std::size_t index_bytes = component_size(indices.component_type);
    // The wide case is tested first, so byte indices with 70000 points go straight to 5125
    // (unsigned int). With 300 points, byte indices become 5123 (unsigned short) and 16-bit ones
    // stay as they are. The limits leave the top value of each type unused.
    if (index_bytes <= 2 && result->point_count > 65534) {
      indices_def.insert_number("componentType", 5125);
    } else if (index_bytes == 1 && result->point_count > 254) {
      indices_def.insert_number("componentType", 5123);
    }
    // The size is read before the push, so it is the number the new definition is about to take.
    // The indices pair must be the first, because the writer takes the front of accessor_remap as
    // the primitive's indices.
    encoding.accessor_remap.emplace_back(*indices_index, definitions.size());
    definitions.push_back(std::move(indices_def));
    for (std::size_t i = 0; i < encoded.size(); ++i) {
      const std::uint64_t a = encoded[i].accessor;
      encoding.accessor_remap.emplace_back(a, definitions.size());
      definitions.push_back(
          compressed_accessor_def(working_.accessors[a], result->point_count, positions_.contains(a)));
      encoding.attribute_ids.emplace_back(encoded[i].semantic, result->attribute_ids[i]);
    }
    return std::optional<DracoEncoding>(std::move(encoding));
  }

  // Grows across all encodings. The remaps hold positions in this list, so entries must not be
  // removed or reordered.
  std::vector<JsonObject> definitions;
  std::vector<std::string> notes;

 private:
  GltfDocument& working_;
  const DracoEncoder& encoder_;
  const DracoEncodeOptions& options_;
  const std::set<std::uint64_t> positions_;
};

}  // namespace

JsonObject compressed_accessor_def(const Accessor& accessor, std::uint64_t count, bool bounds) {
  JsonObject def;
  for (const char* name : {"name", "extras"}) {
    if (const JsonValue* value = accessor.members.get(name)) def.insert(name, value->clone());
  }
  def.insert_str("type", element_type_name(accessor.element_type));
  def.insert_number("componentType", component_type_code(accessor.component_type));
  def.insert_number("count", static_cast<double>(count));
  if (bounds) {
    def.insert_array("max", rounded_to_f32(accessor_max(accessor)));
    def.insert_array("min", rounded_to_f32(accessor_min(accessor)));
  }
  if (accessor.normalized) def.insert_true("normalized");
  for (const JsonMember& member : accessor.members) {
    const bool extensions = !member.key.utf16() && member.key.text == "extensions";
    // Keys set above win over the accessor's own members of the same name. "extensions" is held
    // back here so that it can go in last.
    if (extensions || def.find_key(member.key).found) continue;
    def.insert_key(member.key, member.value.clone());
  }
  if (const JsonValue* extensions = accessor.members.get("extensions")) def.insert("extensions", extensions->clone());
  return def;
}

Result<CompressedGlb> compress_with_draco(const GltfDocument& document, const DracoEncoder& encoder,
                                          const DracoEncodeOptions& options) {
  GltfDocument working = document.clone();
  auto listed = list_draco_primitives(working);
  if (!listed) return fail(listed.error());

  Compression compression(working, encoder, options);
  std::vector<DracoEncoding> encodings;
  // Maps a key to its position in `encodings`. Primitives with keys A, B, A use encodings 0, 1, 0,
  // and the encoder runs twice.
  std::map<DracoAccessorKey, std::size_t> by_key;
  std::vector<EncodedPrimitive> encoded;
  for (const DracoPrimitive& entry : *listed) {
    if (auto done = by_key.find(entry.key); done != by_key.end()) {
      encoded.push_back({entry.mesh, entry.primitive, done->second});
      continue;
    }
    auto encoding = compression.encode(entry);
    if (!encoding) return fail(encoding.error());
    // A failed key stays unmapped, so a later primitive with it is tried again.
    if (!*encoding) continue;
    // Both uses of the size must come before the push below, as they name the slot that this
    // encoding is about to fill.
    by_key.emplace(entry.key, encodings.size());
    encoded.push_back({entry.mesh, entry.primitive, encodings.size()});
    encodings.push_back(std::move(**encoding));
  }

  // Also runs when nothing was encoded, so the caller still gets a plain GLB along with the notes.
  auto bytes = write_draco_glb(working, encoded, encodings, compression.definitions);
  if (!bytes) return fail(bytes.error());
  return CompressedGlb{.bytes = std::move(*bytes), .notes = std::move(compression.notes)};
}

}  // namespace vantolin::core
