// Material slot rows from draw records, and the images of Images bound to them.
#include "vantolin-ui/models/slots.h"

#include <algorithm>

#include "foundation/utf8.h"
#include "vantolin-core/common/notation/unicode_text.h"

namespace vantolin::ui {

namespace {

// Null stands for each way to miss: no such key, not an array, an index past the end, or an
// element that is not an object. The pointer leads into `root`, which must outlive it.
const core::JsonObject* element_object(const core::JsonObject& root, std::string_view key, std::size_t index) {
  const core::JsonValue* array = root.get(key);
  const core::JsonArray* elements = array ? array->if_array() : nullptr;
  if (!elements || index >= elements->size()) return nullptr;
  return (*elements)[index].if_object();
}

// A null object is accepted, so the result of element_object can be passed straight in. An absent
// or non-string member gives none, which differs from an empty string. The view points into the
// JSON value.
std::optional<std::string_view> string_member(const core::JsonObject* object, std::string_view key) {
  if (!object) return std::nullopt;
  const core::JsonValue* value = object->get(key);
  const core::JsString* text = value ? value->if_string() : nullptr;
  return text ? std::optional<std::string_view>(text->text.view()) : std::nullopt;
}

// Without leading and trailing Unicode White_Space.
std::string trim_white_space(std::string_view text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end) {
    const core::Utf8Char c = core::decode_utf8(text, begin);
    if (!core::is_white_space(c.code_point)) break;
    begin += c.length;
  }
  // Walk forward to find the last non-space character's end.
  std::size_t last = begin;
  // Stepping backwards by bytes could land inside a multi-byte character. For " a b " `begin` is
  // 1, `last` moves to 2 after "a" and to 4 after "b", and the result is "a b". Text of white
  // space alone leaves `last` at `begin` and gives an empty string.
  for (std::size_t pos = begin; pos < end;) {
    const core::Utf8Char c = core::decode_utf8(text, pos);
    pos += c.length;
    if (!core::is_white_space(c.code_point)) last = pos;
  }
  return std::string(text.substr(begin, last - begin));
}

// White space becomes "_"; "[", "]", ".", ":" and "/" go.
std::string sanitised_node_name(std::string_view text) {
  // Each white space character gives its own "_", and runs are not merged: "Arm.L 1" becomes
  // "ArmL_1".
  std::string out;
  for (std::size_t pos = 0; pos < text.size();) {
    const core::Utf8Char c = core::decode_utf8(text, pos);
    const std::string_view bytes = text.substr(pos, c.length);
    pos += c.length;
    if (core::is_white_space(c.code_point)) out += '_';
    else if (bytes == "[" || bytes == "]" || bytes == "." || bytes == ":" || bytes == "/") continue;
    else out += bytes;
  }
  return out;
}

}  // namespace

// The label is the trimmed material name if there is one, else a name built from the mesh or node,
// else a numbered "Part". The row's `name` is the key model_texture_uses looks up in SlotImages,
// so changing how names are formed detaches images already bound under the old ones.
std::vector<PrimitiveSlot> primitive_slot_rows(const core::JsonObject& root,
                                               const std::vector<DrawPrimitive>& records) {
  std::vector<PrimitiveSlot> rows;
  rows.reserve(records.size());
  for (std::size_t i = 0; i < records.size(); ++i) {
    const DrawPrimitive& record = records[i];
    std::optional<std::string> material_name;
    if (record.material) {
      if (const auto name = string_member(element_object(root, "materials", *record.material), "name")) {
        std::string trimmed = trim_white_space(*name);
        if (!trimmed.empty()) material_name = std::move(trimmed);
      }
    }
    const core::JsonObject* mesh = element_object(root, "meshes", record.gltf_mesh);
    // An empty mesh name counts as missing, so mesh 2 without a name is called "mesh_2".
    std::string base = "mesh_" + std::to_string(record.gltf_mesh);
    if (const auto name = string_member(mesh, "name"); name && !name->empty()) base = std::string(*name);
    // Stays 0 when the mesh or its list cannot be read, which leads to the numbered form below.
    std::size_t primitive_count = 0;
    if (mesh)
      if (const core::JsonValue* primitives = mesh->get("primitives"))
        if (const core::JsonArray* list = primitives->if_array()) primitive_count = list->size();
    std::string part;
    // Primitives of a shared mesh are told apart by their index, as in "Body_2". Only a mesh with
    // a single primitive takes its node's name, and it falls back to the mesh name when cleaning
    // leaves nothing, as with "[.]".
    if (primitive_count != 1) {
      part = base + "_" + std::to_string(record.gltf_primitive);
    } else {
      const auto node_name = string_member(element_object(root, "nodes", record.gltf_node), "name");
      part = node_name ? sanitised_node_name(*node_name) : std::string();
      if (part.empty()) part = base;
    }
    std::string label = material_name ? *material_name : trim_white_space(part);
    // Counted from one, so the first record reads "Part 1".
    if (label.empty()) label = "Part " + std::to_string(i + 1);
    const bool taken =
        std::any_of(rows.begin(), rows.end(), [&](const PrimitiveSlot& row) { return row.name == label; });
    PrimitiveSlot row;
    row.material = record.material ? std::optional<std::size_t>(*record.material) : std::nullopt;
    // The name has to be made before the next line moves `label` away.
    row.name = taken ? label + "_" + std::to_string(i) : label;
    row.label = std::move(label);
    row.primitives = {{record.gltf_mesh, record.gltf_primitive}};
    rows.push_back(std::move(row));
  }
  return rows;
}

std::vector<TextureUse> model_texture_uses(const std::vector<PrimitiveSlot>& rows, const SlotImages& map,
                                           const std::vector<std::uint64_t>& own) {
  std::vector<TextureUse> uses;
  for (const PrimitiveSlot& row : rows) {
    auto bound = map.find(row.name);
    // A row without an entry and a row whose entry holds no image are both unbound.
    if (bound == map.end() || !bound->second) continue;
    const std::uint64_t id = *bound->second;
    if (std::find(own.begin(), own.end(), id) != own.end()) continue;
    auto use = std::find_if(uses.begin(), uses.end(), [&](const TextureUse& u) { return u.image_id == id; });
    // The insert may move the vector's storage, so `use` is taken from its return value. Two rows
    // bound to image 7 end as one use holding the primitives of both.
    if (use == uses.end()) use = uses.insert(uses.end(), TextureUse{id, {}});
    use->primitives.insert(use->primitives.end(), row.primitives.begin(), row.primitives.end());
  }
  return uses;
}

}  // namespace vantolin::ui
