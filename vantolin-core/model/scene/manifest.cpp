// Reading and checking scene.json into a SceneManifest, and writing freshly built manifests.
#include "vantolin-core/model/scene/manifest.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "foundation/number_text.h"
#include "vantolin-core/common/json/json_writer.h"

namespace vantolin::core {
namespace {

// Turns scene.json text into a checked SceneManifest, and writes manifest values back as compact
// JSON. read_manifest_text parses the text and parse_manifest fills the model in steps: version,
// assets, nodes, parent links, roots, id indexes, then reference checks. Later steps lean on
// earlier ones, since roots need the links and the checks need the indexes. Faults that leave an
// entry unusable end the read with an error, while lesser ones add a warning and fall back to a
// default. The writer is a separate recursive path whose number format depends on the member name.
const JsonArray kEmptyArray;

// Null covers a missing value and one of another type alike, so the optional readers built on this
// treat a wrong type as absent.
const JsText* as_string(const JsonValue* value) {
  const JsString* s = value ? value->if_string() : nullptr;
  return s ? &s->text : nullptr;
}

std::optional<std::string> as_optional_string(const JsonValue* value) {
  const JsText* s = as_string(value);
  return s ? std::optional<std::string>(*s) : std::nullopt;
}

std::optional<JsText> as_optional_text(const JsonValue* value) {
  const JsText* s = as_string(value);
  return s ? std::optional<JsText>(*s) : std::nullopt;
}

// Infinite and NaN values count as absent, which lets later code compare and convert the result
// without checking again.
std::optional<double> as_finite_number(const JsonValue* value) {
  const double* n = value ? value->if_number() : nullptr;
  if (!n || !std::isfinite(*n)) return std::nullopt;
  return *n;
}

std::optional<bool> as_optional_bool(const JsonValue* value) {
  const bool* b = value ? value->if_bool() : nullptr;
  return b ? std::optional<bool>(*b) : std::nullopt;
}

const JsText* string_member(const JsonObject& object, std::string_view key) { return as_string(object.get(key)); }

std::optional<std::string> optional_string(const JsonObject& object, std::string_view key) {
  return as_optional_string(object.get(key));
}

std::optional<double> finite_number(const JsonObject& object, std::string_view key) {
  return as_finite_number(object.get(key));
}

std::optional<bool> optional_bool(const JsonObject& object, std::string_view key) {
  return as_optional_bool(object.get(key));
}

// The fallback is a reference to a constant that outlives the call, so a missing or mistyped list
// reads as empty and callers can loop without a test.
const JsonArray& array_member(const JsonObject& object, std::string_view key) {
  const JsonValue* value = object.get(key);
  const JsonArray* array = value ? value->if_array() : nullptr;
  return array ? *array : kEmptyArray;
}

// All or nothing: the array must hold exactly N finite numbers. [1, 2] and [1, 2, "3"] are both
// refused as triples, so a caller's default replaces the whole tuple and not single parts.
template <std::size_t N>
std::optional<std::array<double, N>> finite_tuple(const JsonValue* value) {
  const JsonArray* array = value ? value->if_array() : nullptr;
  if (!array || array->size() != N) return std::nullopt;
  std::array<double, N> out{};
  for (std::size_t i = 0; i < N; ++i) {
    const double* n = (*array)[i].if_number();
    if (!n || !std::isfinite(*n)) return std::nullopt;
    out[i] = *n;
  }
  return out;
}

std::optional<Vec3> triple(const JsonObject& object, std::string_view key) { return finite_tuple<3>(object.get(key)); }

// The string elements of an array; none when there are none.
std::optional<std::vector<std::string>> as_string_list(const JsonValue* value) {
  const JsonArray* array = value ? value->if_array() : nullptr;
  if (!array) return std::nullopt;
  std::vector<std::string> out;
  for (const JsonValue& element : *array) {
    if (const JsString* s = element.if_string()) out.push_back(s->text);
  }
  // An empty list counts as absent, so an empty `mats` on a node neither overrides `mat` nor
  // raises the warning about carrying both.
  if (out.empty()) return std::nullopt;
  return out;
}

std::optional<std::vector<std::string>> string_list(const JsonObject& object, std::string_view key) {
  return as_string_list(object.get(key));
}

std::string non_empty_error(const std::string& label) { return label + " must be a non-empty string"; }

// Takes a function for the label, so the text is built when something fails and not for each good
// entry.
template <class Label>
Result<std::string> required_id(const JsonObject& object, std::string_view key, const Label& label_of) {
  const JsText* s = string_member(object, key);
  if (!s || s->empty()) return fail(non_empty_error(label_of() + "." + std::string(key)));
  return s->str();
}

std::string index_label(std::string_view list, std::size_t position) {
  return std::string(list) + "[" + std::to_string(position) + "]";
}

// An entry that is no object, or lacks an id or file, stops the whole read, because nothing could
// refer to it or load it. The other members are optional.
Result<void> read_meshes(const JsonArray& list, SceneManifest& m) {
  m.meshes.reserve(list.size());
  for (std::size_t k = 0; k < list.size(); ++k) {
    auto label_of = [k] { return index_label("assets.meshes", k); };
    const JsonObject* entry = list[k].if_object();
    if (!entry) return fail(label_of() + " must be an object");
    ManifestMesh mesh;
    auto id = required_id(*entry, "id", label_of);
    if (!id) return fail(id.error());
    auto file = required_id(*entry, "file", label_of);
    if (!file) return fail(file.error());
    mesh.id = std::move(*id);
    mesh.file = std::move(*file);
    mesh.kind = optional_string(*entry, "kind");
    // The unknown kind stays in mesh.kind as written; the warning alone tells how it is treated.
    if (mesh.kind && *mesh.kind != "static" && *mesh.kind != "skinned") {
      m.warnings.push_back(label_of() + " ('" + mesh.id + "'): unknown kind '" + *mesh.kind + "'; treated as static");
    }
    mesh.source_name = optional_string(*entry, "sourceName");
    mesh.vertex_count = finite_number(*entry, "vertexCount");
    mesh.tri_count = finite_number(*entry, "triCount");
    mesh.has_uvs = optional_bool(*entry, "hasUVs");
    mesh.has_vertex_colors = optional_bool(*entry, "hasVertexColors");
    if (const JsonValue* b = entry->get("bounds"); b && b->if_object()) {
      const JsonObject& bounds = *b->if_object();
      // A missing or malformed end becomes the zero vector, so bounds can be present with one real
      // end and one at the origin.
      mesh.bounds = MeshBounds{triple(bounds, "min").value_or(Vec3{}), triple(bounds, "max").value_or(Vec3{})};
    }
    mesh.material = optional_string(*entry, "material");
    mesh.materials = string_list(*entry, "materials");
    mesh.index = k;
    m.meshes.push_back(std::move(mesh));
  }
  return ok();
}

Result<void> read_materials(const JsonArray& list, SceneManifest& m) {
  m.materials.reserve(list.size());
  for (std::size_t k = 0; k < list.size(); ++k) {
    auto label_of = [k] { return index_label("assets.materials", k); };
    const JsonObject* entry = list[k].if_object();
    if (!entry) return fail(label_of() + " must be an object");
    ManifestMaterial mat;
    auto id = required_id(*entry, "id", label_of);
    if (!id) return fail(id.error());
    mat.id = std::move(*id);
    mat.source_name = optional_string(*entry, "sourceName");
    mat.color = triple(*entry, "color");
    mat.specular_color = triple(*entry, "specularColor");
    mat.shininess = finite_number(*entry, "shininess");
    mat.half_lambert = finite_number(*entry, "halfLambert");
    mat.steep_angle_diffusion = finite_number(*entry, "steepAngleDiffusion");
    mat.diffuse_specular_tint = finite_number(*entry, "diffuseSpecularTint");
    mat.vertex_color_modulate = optional_bool(*entry, "vertexColorModulate");
    mat.shading_model = optional_string(*entry, "shadingModel");
    mat.cull_mode = optional_string(*entry, "cullMode");
    mat.transparency = optional_string(*entry, "transparency");
    mat.alpha_cutoff = finite_number(*entry, "alphaCutoff");
    const JsonArray& slots = array_member(*entry, "textureSlots");
    // A malformed slot costs a warning and not the material. Kept slots remember their place in
    // the manifest: if slot 0 is skipped, the next one still records 1.
    for (std::size_t s = 0; s < slots.size(); ++s) {
      const JsonObject* slot = slots[s].if_object();
      const JsText* kind = slot ? string_member(*slot, "kind") : nullptr;
      const JsText* texture = slot ? string_member(*slot, "texture") : nullptr;
      if (!kind || !texture) {
        m.warnings.push_back(label_of() + " ('" + mat.id + "').textureSlots[" + std::to_string(s) +
                             "] is malformed; skipped");
        continue;
      }
      mat.texture_slots.push_back(TextureSlot{*kind, *texture, s});
    }
    mat.index = k;
    m.materials.push_back(std::move(mat));
  }
  return ok();
}

Result<void> read_textures(const JsonArray& list, SceneManifest& m) {
  for (std::size_t k = 0; k < list.size(); ++k) {
    auto label_of = [k] { return index_label("assets.textures", k); };
    const JsonObject* entry = list[k].if_object();
    if (!entry) return fail(label_of() + " must be an object");
    ManifestTexture tex;
    auto id = required_id(*entry, "id", label_of);
    if (!id) return fail(id.error());
    auto path = required_id(*entry, "path", label_of);
    if (!path) return fail(path.error());
    tex.id = std::move(*id);
    tex.path = std::move(*path);
    tex.source_name = optional_string(*entry, "sourceName");
    // Without a proper true or false, the texture counts as not embedded.
    tex.embedded = optional_bool(*entry, "embedded").value_or(false);
    tex.index = k;
    m.textures.push_back(std::move(tex));
  }
  return ok();
}

bool is_known_node_type(const std::string& type) {
  return type == "camera" || type == "empty" || type == "light" || type == "mesh";
}

// Reads the nodes; `declared` gets each node's "p" (−1 when it is not a finite number).
// The members a node reads, found in one pass over its object (the first of a repeated key).
enum NodeKey { kI, kN, kType, kMesh, kMat, kMats, kRole, kT, kR, kS, kVisible, kP, kNodeKeys };
// Must follow the order of NodeKey, since node_members uses the position in this table as the
// index into its result.
constexpr std::string_view kNodeKeyNames[kNodeKeys] = {"i",    "n", "type", "mesh", "mat",     "mats",
                                                       "role", "t", "r",    "s",    "visible", "p"};

// Returns one pointer per NodeKey, null where the member is absent. The pointers lead into the
// object, so it must outlive them.
std::array<const JsonValue*, kNodeKeys> node_members(const JsonObject& object) {
  std::array<const JsonValue*, kNodeKeys> found{};
  for (const JsonMember& member : object.members()) {
    // The names in the table are plain text, and a key with a UTF-16 form is not matched against
    // them.
    if (member.key.utf16()) continue;
    const std::string_view key = member.key.text;
    for (int k = 0; k < kNodeKeys; ++k) {
      if (key == kNodeKeyNames[k]) {
        if (!found[k]) found[k] = &member.value;
        break;
      }
    }
  }
  return found;
}

// Fills m.nodes and `declared` in step, one element each per node, which link_parents relies on.
// Parents cannot be linked here because a node may name one that comes later in the list.
Result<void> read_nodes(const JsonArray& list, SceneManifest& m, std::vector<double>& declared) {
  m.nodes.reserve(list.size());
  declared.reserve(list.size());
  for (std::size_t k = 0; k < list.size(); ++k) {
    auto label_of = [k] { return index_label("nodes", k); };
    const JsonObject* entry = list[k].if_object();
    if (!entry) return fail(label_of() + " must be an object");
    const auto v = node_members(*entry);
    ManifestNode node;
    node.index = k;
    // The array position is what parents and roots refer to, so a differing "i" is reported and
    // otherwise ignored.
    if (auto i = as_finite_number(v[kI]); i && *i != static_cast<double>(k)) {
      m.warnings.push_back(label_of() + ": declared index " + js_number_to_string(*i) +
                           " does not match its array position; using the position");
    }
    if (const JsText* n = as_string(v[kN])) {
      node.name = *n;
    } else {
      node.name = "node_" + std::to_string(k);
    }
    if (const JsText* type = as_string(v[kType])) {
      if (!is_known_node_type(*type)) {
        m.warnings.push_back(label_of() + ": unknown type '" + *type + "'; rendered as an empty");
      }
      node.node_type = *type;
    }
    node.mesh = as_optional_text(v[kMesh]);
    node.mat = as_optional_text(v[kMat]);
    node.mats = as_string_list(v[kMats]);
    if (node.mat && node.mats) {
      // Clearing `mat` means later code finds at most one of the two set.
      m.warnings.push_back(label_of() +
                           ": carries both `mat` and `mats` (the schema says one or the other); using `mats`");
      node.mat.reset();
    }
    node.role = as_optional_text(v[kRole]);
    // Each part falls back separately to its identity value: no translation, the quaternion 0, 0,
    // 0, 1, and scale 1.
    node.translation = finite_tuple<3>(v[kT]).value_or(Vec3{0, 0, 0});
    node.rotation = finite_tuple<4>(v[kR]).value_or(std::array<double, 4>{0, 0, 0, 1});
    node.scale = finite_tuple<3>(v[kS]).value_or(Vec3{1, 1, 1});
    node.visible = as_optional_bool(v[kVisible]).value_or(true);
    // -1 marks a node without a usable parent, and link_parents takes any negative number as a
    // root without a warning.
    declared.push_back(as_finite_number(v[kP]).value_or(-1));
    m.nodes.push_back(std::move(node));
  }
  return ok();
}

// Sets node.parent and the parent's children from the declared numbers. Children end up in
// ascending order because nodes are visited by position.
Result<void> link_parents(SceneManifest& m, const std::vector<double>& declared) {
  const double n = static_cast<double>(m.nodes.size());
  for (std::size_t k = 0; k < m.nodes.size(); ++k) {
    const double p = declared[k];
    ManifestNode& node = m.nodes[k];
    if (p < 0) continue;
    auto prefix = [&] { return index_label("nodes", k) + " (" + node.name + "): "; };
    // Tested before the whole-number check and before the cast, so with 3 nodes a parent of 7.5
    // gives a warning and a root, while 1.5 fails the read.
    if (p >= n) {
      m.warnings.push_back(prefix() + "parent index " + js_number_to_string(p) +
                           " is out of range; treating as a root");
      continue;
    }
    if (p == static_cast<double>(k)) {
      m.warnings.push_back(prefix() + "parents itself; treating as a root");
      continue;
    }
    if (p != std::floor(p)) return fail(prefix() + "parent index " + js_number_to_string(p) + " is not a whole number");
    // By now p is whole, from 0 up to n - 1, and not k itself, so the cast is exact and the index
    // is valid.
    const auto parent = static_cast<std::size_t>(p);
    node.parent = parent;
    m.nodes[parent].children.push_back(k);
  }
  return ok();
}

std::string number_list_text(const std::vector<double>& numbers) {
  std::string out;
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    if (i) out += ", ";
    out += js_number_to_string(numbers[i]);
  }
  return out;
}

// The roots come from the parent links; the declared list serves for comparison alone. It must run
// after link_parents, or each node would look like a root.
void derive_roots(const JsonObject& root, SceneManifest& m) {
  for (const ManifestNode& node : m.nodes) {
    if (!node.parent) m.roots.push_back(node.index);
  }
  std::vector<double> declared;
  for (const JsonValue& element : array_member(root, "roots")) {
    if (const double* x = element.if_number()) declared.push_back(*x);
  }
  // A missing or empty list, or one without numbers, is no disagreement and gives no warning.
  if (declared.empty()) return;
  std::vector<double> derived(m.roots.begin(), m.roots.end());
  // Copies are sorted so that order does not matter, while the warning shows the lists as they
  // stood. Declared [2, 0] agrees with derived [0, 2], but [0, 0] differs from [0].
  std::vector<double> a = declared, b = derived;
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  if (a != b) {
    m.warnings.push_back("`roots` disagrees with the parent indices (declared [" + number_list_text(declared) +
                         "], derived [" + number_list_text(derived) + "]); using the derived list");
  }
}

// Dangling ids are reported and left in place, so code that follows one must expect the lookup to
// miss. The three index maps have to be filled before this runs.
void check_references(SceneManifest& m) {
  for (const ManifestMesh& mesh : m.meshes) {
    auto check = [&](const std::string& material) {
      if (!m.material_index.contains(material)) {
        m.warnings.push_back("mesh '" + mesh.id + "' references unknown material '" + material + "'");
      }
    };
    if (mesh.material) check(*mesh.material);
    if (mesh.materials) {
      for (const std::string& material : *mesh.materials) check(material);
    }
  }
  for (const ManifestMaterial& mat : m.materials) {
    for (const TextureSlot& slot : mat.texture_slots) {
      if (!m.texture_index.contains(slot.texture)) {
        m.warnings.push_back("material '" + mat.id + "' slot '" + slot.kind + "' references unknown texture '" +
                             slot.texture + "'");
      }
    }
  }
  for (const ManifestNode& node : m.nodes) {
    if (node.mesh && !m.mesh_index.contains(*node.mesh)) {
      m.warnings.push_back(index_label("nodes", node.index) + " (" + node.name + ") references unknown mesh '" +
                           *node.mesh + "'");
    }
  }
}

// Math.round's rule: halves go up.
double round_half_up(double x) {
  const double f = std::floor(x);
  return x - f >= 0.5 ? f + 1 : f;
}

// These members are written without a decimal point; other numbers get at least ".0".
bool is_whole_number_key(std::string_view key) {
  return key == "i" || key == "p" || key == "roots" || key == "triCount" || key == "vertexCount" ||
         key == "manifestVersion";
}

// Writes at most six decimals: 0.1234567 scales to 123456.7, rounds to 123457 and comes out as
// 0.123457.
void write_manifest_number(double x, std::string_view key, std::string& out) {
  // JSON has no way to write infinity or NaN.
  if (!std::isfinite(x)) {
    out += "null";
    return;
  }
  if (is_whole_number_key(key)) {
    out += js_number_to_string(round_half_up(x));
    return;
  }
  const double scaled = x * 1000000;
  // A number too large to scale has no decimals to round away.
  double y = std::isfinite(scaled) ? round_half_up(scaled) / 1000000 : x;
  // Turns negative zero into plain zero, as the two compare equal.
  if (y == 0) y = 0;
  std::string text = js_number_to_string(y);
  // Marks the value as a decimal, so 1 is written 1.0. Text that already has an exponent is left
  // alone, since a suffix after it would not be a valid number.
  if (text.find_first_of(".eE") == std::string::npos) text += ".0";
  out += text;
}

}  // namespace

Result<SceneManifest> parse_manifest(const JsonObject& root) {
  SceneManifest m;
  const JsonValue* version = root.get("manifestVersion");
  const double* v = version ? version->if_number() : nullptr;
  if (!v) return fail("scene.json has no numeric `manifestVersion` — this is not a Palvane scene manifest");
  // Checked before anything else is read, because the rest of the layout depends on the version.
  // Only an exact match passes, so 9.5 would not count as 9.
  if (*v != kManifestVersion) {
    const std::string supported = std::to_string(kManifestVersion);
    const char* verdict = *v < kManifestVersion
                              ? "older than this build of Vantolin supports; re-export the scene from Blender "
                                "(there is no in-place migration)"
                              : "newer than this build of Vantolin supports";
    return fail("manifestVersion " + js_number_to_string(*v) + " is " + verdict + ". Supported version: " + supported +
                ".");
  }

  // Static, so the reference chosen below stays valid when the manifest has no assets object; the
  // lists then read as empty.
  static const JsonObject kNoAssets;
  const JsonValue* assets_value = root.get("assets");
  const JsonObject& assets = assets_value && assets_value->if_object() ? *assets_value->if_object() : kNoAssets;
  if (auto r = read_meshes(array_member(assets, "meshes"), m); !r) return fail(r.error());
  if (auto r = read_materials(array_member(assets, "materials"), m); !r) return fail(r.error());
  if (auto r = read_textures(array_member(assets, "textures"), m); !r) return fail(r.error());

  std::vector<double> declared_parents;
  if (auto r = read_nodes(array_member(root, "nodes"), m, declared_parents); !r) return fail(r.error());
  if (auto r = link_parents(m, declared_parents); !r) return fail(r.error());
  derive_roots(root, m);

  // When an id is repeated, the later entry takes the place in the index, while both stay in the
  // list.
  for (const ManifestMesh& mesh : m.meshes) m.mesh_index[mesh.id] = mesh.index;
  for (const ManifestMaterial& mat : m.materials) m.material_index[mat.id] = mat.index;
  for (const ManifestTexture& tex : m.textures) m.texture_index[tex.id] = tex.index;
  check_references(m);

  m.generator = optional_string(root, "generator");
  m.generator_version = optional_string(root, "generatorVersion");
  m.scene_name = optional_string(root, "sceneName").value_or("untitled");
  m.export_unit = optional_string(root, "exportUnit").value_or("scene");
  m.up_axis = optional_string(root, "upAxis").value_or("Z");
  m.forward_axis = optional_string(root, "forwardAxis").value_or("-Y");
  if (const JsonValue* a = root.get("ambient"); a && a->if_object()) {
    auto sky = triple(*a->if_object(), "skyColor");
    auto ground = triple(*a->if_object(), "groundColor");
    // Both colours are needed; with one missing or malformed, ambient stays unset.
    if (sky && ground) m.ambient = ManifestAmbient{*sky, *ground};
  }
  m.version = kManifestVersion;
  return m;
}

// Parses before moving, since parse_manifest reads from root. The document keeps the raw object
// beside the parsed model, so members the model does not read are still at hand.
Result<ManifestDocument> manifest_from_object(JsonObject root, JsonSource source) {
  auto manifest = parse_manifest(root);
  if (!manifest) return fail(manifest.error());
  return ManifestDocument{std::move(*manifest), std::move(root), std::move(source)};
}

Result<ManifestDocument> read_manifest_text(std::string_view text) {
  auto parsed = parse_json(text);
  if (!parsed) return fail("scene.json is not valid JSON: " + parsed.error());
  JsonObject* root = parsed->value.if_object();
  if (!root) return fail("scene.json must be a JSON object at the top level");
  return manifest_from_object(std::move(*root), std::move(parsed->source));
}

// Recursive, with no spaces or line breaks, and members in the object's own order. The key travels
// down because the number format depends on it.
void write_manifest_value(const JsonValue& value, std::string_view key, std::string& out) {
  switch (value.kind()) {
    case JsonKind::Null:
    case JsonKind::Bool:
    case JsonKind::String: write_json_value(value, nullptr, out); return;
    case JsonKind::Number: write_manifest_number(*value.if_number(), key, out); return;
    case JsonKind::Array: {
      out += '[';
      bool first = true;
      for (const JsonValue& element : *value.if_array()) {
        if (!first) out += ',';
        first = false;
        // Elements inherit the key of their array, which is why `roots` comes out as [0] while a
        // node's "t" comes out as [0.0,0.0,0.0].
        write_manifest_value(element, key, out);
      }
      out += ']';
      return;
    }
    case JsonKind::Object: {
      out += '{';
      bool first = true;
      for (const JsonMember& member : value.if_object()->members()) {
        if (!first) out += ',';
        first = false;
        escape_json_string(member.key, out);
        out += ':';
        write_manifest_value(member.value, member.key.text, out);
      }
      out += '}';
      return;
    }
  }
}

std::string manifest_json_text(const JsonValue& value) {
  std::string out;
  write_manifest_value(value, "", out);
  return out;
}

}  // namespace vantolin::core
