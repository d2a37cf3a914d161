// Writing the Draco-compressed GLB: the plain accessors through the glTF writer, then the
// compressed accessor definitions, Draco buffer views and extension objects grafted onto
// its JSON.
#include <algorithm>
#include <cassert>
#include <string>
#include <string_view>

#include "vantolin-core/model/gltf/accessors/accessor_uses.h"
#include "vantolin-core/model/gltf/document/document_helpers.h"
#include "vantolin-core/model/gltf/draco/draco_glb.h"
#include "vantolin-core/model/gltf/document/glb.h"
#include "vantolin-core/model/gltf/document/json_lookup.h"
#include "vantolin-core/model/gltf/write/write.h"
#include "vantolin-core/common/json/json_reader.h"
#include "vantolin-core/common/json/json_writer.h"

namespace vantolin::core {

namespace {

using gltf_detail::array_member;
using gltf_detail::object_member;

// Builds the final GLB in two stages. write_draco_glb first has write_gltf write a copy of the
// document without the compressed accessors, then parses that JSON back and edits it. The
// compressed definitions go in front of the written accessors, each encoding's bytes go to the end
// of the BIN with a buffer view, and the primitives are pointed at both. Numbers tie the stages
// together: definition k is accessor k, and encoding k is the k-th Draco view. The helpers build
// the extension objects and the sorted extension lists.
constexpr std::string_view kExtension = "KHR_draco_mesh_compression";

// A key flagged as UTF-16 does not match, even when its text is equal.
bool is_plain_key(const JsString& key, std::string_view name) { return !key.utf16() && key.text == name; }

// The compressed accessor number of a working accessor in the encoding, if it has one.
const std::uint64_t* remapped(const DracoEncoding& encoding, std::uint64_t accessor) {
  // The first matching pair wins. The pointer leads into the encoding and is valid only as long as
  // that is.
  for (const auto& [from, to] : encoding.accessor_remap)
    if (from == accessor) return &to;
  return nullptr;
}

JsonObject extension_object(const DracoEncoding& encoding, std::uint64_t view) {
  JsonObject attributes;
  // An id goes through unsigned 32-bit, so -1 is written as 4294967295. The reader in
  // draco_primitives.cpp casts it back the same way.
  for (const auto& [semantic, id] : encoding.attribute_ids)
    attributes.insert_number(semantic, static_cast<double>(static_cast<std::uint32_t>(id)));
  JsonObject object;
  object.insert_number("bufferView", static_cast<double>(view));
  object.insert_object("attributes", std::move(attributes));
  return object;
}

// The primitive's old extensions without Draco's, with the new Draco object placed where
// UTF-16 order puts it among the others.
JsonObject merged_extensions(std::optional<JsonValue> old, JsonObject draco) {
  JsonObject out;
  bool placed = false;
  if (const JsonObject* members = old ? old->if_object() : nullptr) {
    for (const JsonMember& member : *members) {
      if (is_plain_key(member.key, kExtension)) continue;
      // The new object goes before the first key that sorts after it: between "EXT_texture_webp"
      // and "KHR_materials_unlit", for example. The flag keeps the moved-from object from being
      // inserted a second time.
      if (!placed && js_string_cmp(member.key.text, kExtension) > 0) {
        out.insert_object(kExtension, std::move(draco));
        placed = true;
      }
      out.insert_key(member.key, member.value);
    }
  }
  // Reached when no old key sorts later, which includes a primitive with no extensions object.
  if (!placed) out.insert_object(kExtension, std::move(draco));
  return out;
}

// The list's string elements with the extension added, in UTF-16 order, each once.
JsonArray extension_list(const JsonObject& root, std::string_view key) {
  // Elements that are not strings are dropped, and a missing list yields just the Draco name.
  std::vector<JsString> names;
  if (const JsonArray* list = array_member(root, key)) {
    for (const JsonValue& value : *list)
      if (const JsString* name = value.if_string()) names.push_back(*name);
  }
  names.emplace_back(std::string(kExtension));
  std::stable_sort(names.begin(), names.end(),
                   [](const JsString& a, const JsString& b) { return js_string_cmp(a.text, b.text) < 0; });
  // std::unique removes only neighbouring duplicates, so it depends on the sort above. This is
  // also what keeps the Draco name single when the list already had it.
  names.erase(std::unique(names.begin(), names.end()), names.end());
  JsonArray out;
  out.reserve(names.size());
  for (JsString& name : names) out.emplace_back(std::move(name));
  return out;
}

}  // namespace

JsonObject drop_empty_members(JsonObject object) {
  std::vector<JsonMember> kept;
  kept.reserve(object.size());
  for (JsonMember& member : object) {
    const JsonValue& v = member.value;
    // Zero and false do not count as empty, so "scene": 0 survives while "nodes": [] goes.
    const bool empty = v.is_null() || (v.if_string() && v.if_string()->text.empty() && !v.if_string()->utf16()) ||
                       (v.if_array() && v.if_array()->empty()) || (v.if_object() && v.if_object()->empty());
    if (!empty) kept.push_back(std::move(member));
  }
  return JsonObject::adopt_ordered(std::move(kept));
}

Result<std::vector<std::uint8_t>> write_draco_glb(const GltfDocument& working,
                                                  std::span<const EncodedPrimitive> primitives,
                                                  std::span<const DracoEncoding> encodings,
                                                  std::span<const JsonObject> definitions) {
  // One flag per working accessor; true marks an accessor whose data now lives in a Draco buffer
  // view and which the plain copy must lose.
  RemovalMask dropped(working.accessors.size(), false);
  for (const DracoEncoding& encoding : encodings) {
    for (const auto& [accessor, number] : encoding.accessor_remap) {
      assert(accessor < dropped.size());
      if (accessor < dropped.size()) dropped[accessor] = true;
    }
  }
  // Taken from the working document, before the plain copy loses the compressed accessors, because
  // the written primitives cannot be relied on to list them. saved[i] belongs to primitives[i].
  std::vector<std::vector<AttributeAccessor>> saved;
  saved.reserve(primitives.size());
  for (const EncodedPrimitive& p : primitives) {
    const JsonObject* primitive = primitive_object(working.root, p.mesh, p.primitive);
    saved.push_back(attribute_accessors(primitive ? primitive->get("attributes") : nullptr));
  }

  // Stripping happens on a clone, as the working document is const here. The old Draco extension
  // and the dropped accessors must be gone before the writer runs, or they would end up in its
  // output.
  GltfDocument plain = working.clone();
  remove_extension(plain.root, kExtension);
  retain_accessors(plain, dropped);
  auto written = write_gltf(plain);
  if (!written) return fail(written.error());
  auto parsed = parse_json(written->json);
  if (!parsed || !parsed->value.if_object()) return fail("the writer's JSON does not parse");

  // The compressed definitions take accessor numbers 0 to N − 1; every written one moves up.
  const std::uint64_t shift = definitions.size();
  GltfDocument shifted{.root = std::move(*parsed->value.if_object())};
  if (shift > 0) {
    // With three definitions, written accessor 0 becomes 3. This has to happen before the
    // primitives receive their compressed accessor numbers, which are final and must not be
    // shifted.
    remap_accessor_refs(shifted, [shift](const AccessorUse&, std::uint64_t index) -> std::optional<std::uint64_t> {
      return index + shift;
    });
  }
  JsonObject root = std::move(shifted.root);

  JsonArray accessors(definitions.begin(), definitions.end());
  if (std::optional<JsonValue> old = root.remove("accessors"); old && old->if_array()) {
    for (JsonValue& accessor : *old->if_array()) accessors.push_back(std::move(accessor));
  }
  root.insert_array("accessors", std::move(accessors));

  JsonArray views;
  if (std::optional<JsonValue> old = root.remove("bufferViews"); old && old->if_array())
    views = std::move(*old->if_array());
  // Read before any Draco view is added: after four written views, encoding 1 gets view 5.
  const std::uint64_t first_draco_view = views.size();
  std::vector<std::uint8_t> bin = std::move(written->bin);
  for (const DracoEncoding& encoding : encodings) {
    JsonObject view;
    view.insert_number("buffer", 0);
    // The offset is the BIN length before this encoding is appended, and no padding is added. A
    // BIN of 100 bytes with encodings of 30 and 50 gives offsets 100 and 130 and a buffer length
    // of 180.
    view.insert_number("byteOffset", static_cast<double>(bin.size()));
    view.insert_number("byteLength", static_cast<double>(encoding.data.size()));
    views.emplace_back(std::move(view));
    bin.insert(bin.end(), encoding.data.begin(), encoding.data.end());
  }
  root.insert_array("bufferViews", std::move(views));

  if (!encodings.empty()) {
    JsonArray buffers;
    // The writer may leave no buffer when every accessor was compressed, so one is created for the
    // Draco views, which all name buffer 0.
    if (std::optional<JsonValue> old = root.remove("buffers"); old && old->if_array() && !old->if_array()->empty())
      buffers = std::move(*old->if_array());
    else buffers.emplace_back(JsonObject());
    // Set after all encodings are appended, so that the length covers the written and the Draco
    // bytes.
    if (JsonObject* first = buffers.front().if_object())
      first->insert_number("byteLength", static_cast<double>(bin.size()));
    root.insert_array("buffers", std::move(buffers));
  }

  for (std::size_t i = 0; i < primitives.size(); ++i) {
    const EncodedPrimitive& place = primitives[i];
    JsonObject* primitive = primitive_object(root, place.mesh, place.primitive);
    if (!primitive) {
      return fail("mesh " + std::to_string(place.mesh) + " primitive " + std::to_string(place.primitive) +
                  " is missing from the written JSON");
    }
    const DracoEncoding& encoding = encodings[place.encoding];
    JsonObject attributes;
    const JsonObject* written_attributes = object_member(*primitive, "attributes");
    // Walking the saved list keeps the attribute order of the working document. Compressed
    // attributes take their definition's number.
    for (const AttributeAccessor& a : saved[i]) {
      if (const std::uint64_t* number = remapped(encoding, a.accessor)) {
        attributes.insert_number(a.semantic, static_cast<double>(*number));
      } else if (const JsonValue* plain_value = written_attributes ? written_attributes->get(a.semantic) : nullptr) {
        // A plain accessor of the primitive (a sparse attribute), already renumbered.
        attributes.insert(a.semantic, *plain_value);
      }
    }
    primitive->insert_object("attributes", std::move(attributes));
    assert(!encoding.accessor_remap.empty());
    // The front pair is the indices, by the order in which Compression::encode fills the remap.
    primitive->insert_number("indices", static_cast<double>(encoding.accessor_remap.front().second));
    primitive->insert_object("extensions",
                             merged_extensions(primitive->remove("extensions"),
                                               extension_object(encoding, first_draco_view + place.encoding)));
    *primitive = reorder_members(*primitive, {"attributes", "mode", "material", "extras", "indices", "targets"});
  }

  // With nothing compressed, the extension was taken out of both lists above.
  if (!encodings.empty()) {
    // Listed as required as well as used, because the compressed accessors have no buffer view to
    // fall back on.
    for (const char* key : {"extensionsUsed", "extensionsRequired"}) root.insert_array(key, extension_list(root, key));
  }
  // "accessors" and "bufferViews" were inserted even if empty, and glTF does not allow empty
  // top-level arrays, so the empty ones are dropped last.
  root = drop_empty_members(
      reorder_members(root, {"asset", "extras", "accessors", "bufferViews", "samplers", "textures", "images", "buffers",
                             "materials", "meshes", "cameras", "nodes", "skins", "animations", "scenes", "scene",
                             "extensionsUsed", "extensionsRequired"}));

  const std::string text = json_to_string_preserving(JsonValue(std::move(root)), nullptr);
  return pack_glb(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), bin);
}

}  // namespace vantolin::core
