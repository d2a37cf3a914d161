// Material factors read from and written to glTF material objects, and the material list
// and factor edits of a GLB that leave its BIN chunk as it is.
#include <cmath>
#include <string>

#include "foundation/utf8.h"
#include "vantolin-core/model/gltf/document/document_helpers.h"
#include "vantolin-core/model/gltf/edits/edit.h"
#include "vantolin-core/model/gltf/document/glb.h"
#include "vantolin-core/model/gltf/document/json_lookup.h"
#include "vantolin-core/common/json/json_writer.h"

namespace vantolin::core {

namespace {

using gltf_detail::array_member;
using gltf_detail::object_member;

// Translates between glTF material JSON and MaterialFactors, and applies the translation to the
// JSON chunk of a GLB. Reading falls back to the glTF default for values that are missing or
// malformed, and writing first reads the old factors so that it touches just the members that
// differ. The GLB functions share read_glb_json; the edit path changes a clone of the parsed JSON,
// compares it with the original and packs a new GLB only if they differ.
std::optional<double> valid_number(const JsonValue* value) {
  const double* x = value ? value->if_number() : nullptr;
  if (x && std::isfinite(*x)) return *x;
  return std::nullopt;
}

// Fills `out` from an array of exactly N elements; other elements keep their default.
template <std::size_t N>
void read_components(const JsonValue* value, std::array<double, N>& out) {
  const JsonArray* array = value ? value->if_array() : nullptr;
  // An array of the wrong length is ignored as a whole, so a base colour with three numbers reads
  // as 1, 1, 1, 1.
  if (!array || array->size() != N) return;
  for (std::size_t i = 0; i < N; ++i) {
    // One bad element does not spoil the others: [0.5, "x", 0.2, 1] reads as 0.5, 1, 0.2, 1.
    if (auto x = valid_number(&(*array)[i])) out[i] = *x;
  }
}

template <std::size_t N>
JsonValue number_array(const std::array<double, N>& values) {
  JsonArray out;
  for (double x : values) out.emplace_back(x);
  return JsonValue(std::move(out));
}

// Tells whether an array holds its default, which is 1 throughout for the base colour and 0
// throughout for the emissive factor.
template <std::size_t N>
bool all_equal(const std::array<double, N>& values, double x) {
  for (double v : values) {
    if (v != x) return false;
  }
  return true;
}

template <std::size_t N>
bool differs(const std::array<double, N>& a, const std::array<double, N>& b) {
  for (std::size_t i = 0; i < N; ++i) {
    if (!(a[i] == b[i])) return true;
  }
  return false;
}

// Written as a negated equality so that NaN counts as a difference, even from another NaN.
bool differs(double a, double b) { return !(a == b); }

std::string_view alpha_mode_text(MaterialAlphaMode mode) {
  switch (mode) {
    case MaterialAlphaMode::Mask: return "MASK";
    case MaterialAlphaMode::Blend: return "BLEND";
    case MaterialAlphaMode::Opaque: break;
  }
  return "OPAQUE";
}

}  // namespace

// Values are taken as found, without a range check, so a metallicFactor of 2 reads as 2. An
// alphaMode other than "MASK" or "BLEND" reads as opaque.
MaterialFactors read_material_factors(const JsonObject& material) {
  MaterialFactors out;
  if (const JsonObject* pbr = object_member(material, "pbrMetallicRoughness")) {
    read_components(pbr->get("baseColorFactor"), out.base_color);
    if (auto x = valid_number(pbr->get("metallicFactor"))) out.metallic = *x;
    if (auto x = valid_number(pbr->get("roughnessFactor"))) out.roughness = *x;
  }
  read_components(material.get("emissiveFactor"), out.emissive);
  if (const JsonValue* mode = material.get("alphaMode")) {
    if (gltf_detail::is_string(*mode, "MASK")) out.alpha_mode = MaterialAlphaMode::Mask;
    if (gltf_detail::is_string(*mode, "BLEND")) out.alpha_mode = MaterialAlphaMode::Blend;
  }
  if (auto x = valid_number(material.get("alphaCutoff"))) out.alpha_cutoff = *x;
  if (const JsonValue* sided = material.get("doubleSided")) {
    if (const bool* b = sided->if_bool()) out.double_sided = *b;
  }
  return out;
}

// The comparison uses the values as read, so an absent metallicFactor and an explicit 1 are the
// same. With 1 wanted, an explicit 1 stays in the file, while changing 0.3 to 1 removes the
// member.
void write_material_factors(JsonObject& material, const MaterialFactors& wanted) {
  const MaterialFactors old = read_material_factors(material);
  const bool base_differs = differs(old.base_color, wanted.base_color);
  const bool metallic_differs = differs(old.metallic, wanted.metallic);
  const bool roughness_differs = differs(old.roughness, wanted.roughness);
  if (base_differs || metallic_differs || roughness_differs) {
    const JsonObject* current = object_member(material, "pbrMetallicRoughness");
    // Starts from a copy of the current object so that its other members, such as textures,
    // survive the edit.
    JsonObject pbr = current ? *current : JsonObject{};
    if (base_differs) {
      pbr.set_or_remove("baseColorFactor", number_array(wanted.base_color), all_equal(wanted.base_color, 1));
    }
    if (metallic_differs) pbr.set_or_remove("metallicFactor", wanted.metallic, wanted.metallic == 1);
    if (roughness_differs) pbr.set_or_remove("roughnessFactor", wanted.roughness, wanted.roughness == 1);
    // Removing defaults can leave nothing behind, in which case the whole object goes instead of
    // being written empty.
    if (pbr.empty()) {
      material.remove("pbrMetallicRoughness");
    } else {
      material.insert_object("pbrMetallicRoughness", std::move(pbr));
    }
  }
  if (differs(old.emissive, wanted.emissive)) {
    material.set_or_remove("emissiveFactor", number_array(wanted.emissive), all_equal(wanted.emissive, 0));
  }
  if (old.alpha_mode != wanted.alpha_mode) {
    material.set_or_remove("alphaMode", alpha_mode_text(wanted.alpha_mode),
                           wanted.alpha_mode == MaterialAlphaMode::Opaque);
  }
  // The cutoff is compared and written whatever the alpha mode is, so it is kept for opaque and
  // blended materials too.
  if (differs(old.alpha_cutoff, wanted.alpha_cutoff)) {
    material.set_or_remove("alphaCutoff", wanted.alpha_cutoff, wanted.alpha_cutoff == 0.5);
  }
  if (old.double_sided != wanted.double_sided) {
    material.set_or_remove("doubleSided", wanted.double_sided, !wanted.double_sided);
  }
}

Result<GlbJson> read_glb_json(std::span<const std::uint8_t> glb) {
  auto chunks = read_glb_container(glb);
  if (!chunks) return fail(chunks.error());
  // This view points into the chunk data, so the chunks must stay alive until parsing is done.
  std::string_view text(reinterpret_cast<const char*>(chunks->json.data()), chunks->json.size());
  if (!is_valid_utf8(text)) return fail("The GLB's JSON chunk is not UTF-8.");
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.remove_suffix(1);
  // GLB chunks are padded to a multiple of four bytes, so the trailing spaces and zero bytes are
  // cut off before the parser sees the text.
  auto parsed = parse_json(text);
  if (!parsed) return fail(parsed.error());
  GlbJson out{.json = std::move(*parsed)};
  // The BIN bytes are copied, so the result's copy does not depend on the caller's buffer.
  if (chunks->bin) out.bin.assign(chunks->bin->begin(), chunks->bin->end());
  return out;
}

Result<std::vector<MaterialInfo>> list_glb_materials(std::span<const std::uint8_t> glb) {
  auto read = read_glb_json(glb);
  if (!read) return fail(read.error());
  std::vector<MaterialInfo> out;
  const JsonObject* root = read->json.value.if_object();
  const JsonArray* materials = root ? array_member(*root, "materials") : nullptr;
  // A GLB without a "materials" array gives an empty list, not a failure.
  if (!materials) return out;
  for (std::size_t i = 0; i < materials->size(); ++i) {
    const JsonObject* object = (*materials)[i].if_object();
    // An entry that is not an object still gets a row with default factors, so that list positions
    // match material indices. An unnamed entry at position 2 is listed as "material 2".
    const JsonObject material = object ? *object : JsonObject{};
    const std::string name = object_name(material);
    out.push_back({.name = name.empty() ? "material " + std::to_string(i) : name,
                   .factors = read_material_factors(material),
                   .index = i});
  }
  return out;
}

Result<std::vector<std::uint8_t>> apply_glb_material_edits(std::span<const std::uint8_t> glb,
                                                           const MaterialEdits& edits) {
  std::vector<std::uint8_t> input(glb.begin(), glb.end());
  // With no edits the input is returned before any parsing, so even bytes that are not a GLB come
  // back as they are.
  if (edits.empty()) return input;
  auto read = read_glb_json(glb);
  if (!read) return fail(read.error());
  // The edits go into a clone because the original value is needed below to tell whether anything
  // changed.
  JsonValue edited = read->json.value.clone();
  JsonObject* root = edited.if_object();
  JsonArray* materials = root ? array_member(*root, "materials") : nullptr;
  if (!materials) return fail("The model has no materials to edit.");
  for (const auto& [index, factors] : edits) {
    JsonObject* material = index < materials->size() ? (*materials)[index].if_object() : nullptr;
    // One bad index fails the whole call, and the edits made so far are lost with the clone.
    if (!material) return fail("The model has no material " + std::to_string(index) + ".");
    write_material_factors(*material, factors);
  }
  // Edits that ask for the values already present end here, and the caller gets the input bytes
  // back instead of a repacked file.
  if (edited.eq(read->json.value)) return input;
  const std::string text = json_to_string_preserving(edited, &read->json.source);
  return pack_glb(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), read->bin);
}

}  // namespace vantolin::core
