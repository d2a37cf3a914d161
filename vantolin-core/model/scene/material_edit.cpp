// Material parameter edits: the field table, value checks, and the whole-or-nothing edit of scene.json.
#include "vantolin-core/model/scene/material_edit.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "foundation/number_text.h"

namespace vantolin::core {
namespace {

// Turns one requested change to a material parameter into a checked edit of the scene document. A
// table built once describes each editable key with its kind, range, default and choices, and the
// checks, reads and edits all work from it. An edit looks up the key and the material, normalises
// the value, compares it with the present one, changes the JSON object and sometimes its source
// record, then parses the whole root again to get the new model. The model is replaced only when
// that parse succeeds; otherwise the material's object and record are put back.
constexpr std::string_view kShadingChoices[] = {"blinn_phong", "unlit"};
constexpr std::string_view kCullChoices[] = {"back", "front", "none"};
constexpr std::string_view kTransparencyChoices[] = {"opaque", "alpha_test", "blend"};

// The strings and choice lists are held as views, so they must outlive the table; literals and the
// constant arrays above do. A key added here also needs a branch in material_field_value, or it
// would read as its default whatever the material holds.
std::vector<MaterialField> make_fields() {
  using K = MaterialFieldKind;
  // Numeric fields share a lower bound of 0. `keep` decides whether a value equal to the default
  // stays written in the file or has its member removed.
  auto number = [](std::string_view key, std::string_view label, double def, double max, double step, bool keep,
                   std::string_view help) {
    return MaterialField{0.0, max, step, MaterialValue::number(def), key, label, {}, help, keep, K::Number};
  };
  auto colour = [](std::string_view key, std::string_view label, double c, std::string_view help) {
    return MaterialField{{}, {}, {}, MaterialValue::rgb(c, c, c), key, label, {}, help, true, K::Colour};
  };
  auto choice = [](std::string_view key, std::string_view label, std::span<const std::string_view> choices, bool keep,
                   std::string_view help) {
    // The first entry of a choice list is its default, so reordering such a list changes what an
    // absent member means.
    return MaterialField{{},   {},   {},       MaterialValue::text(std::string(choices[0])), key, label, choices,
                         help, keep, K::Choice};
  };
  return {
      colour("color", "Diffuse", 0.8, "Diffuse albedo, multiplied with the texture. Linear RGB."),
      colour("specularColor", "Specular", 1, "Blinn-Phong specular tint, before the diffuse tint below. Linear RGB."),
      number("shininess", "Shininess", 32, 512, 1, true,
             "Specular exponent. Low is a broad sheen, high is a tight highlight."),
      number("halfLambert", "Half Lambert", 0, 1, 0.01, false,
             "Blend towards the Valve wrap term, which softens the terminator."),
      number("steepAngleDiffusion", "Steep Angle", 0, 1, 0.01, false,
             "Blend towards an Oren-Nayar response, which flattens curved surfaces."),
      number("diffuseSpecularTint", "Spec Tint", 0, 1, 0.01, false,
             "Blend the specular tint from white towards the surface albedo."),
      MaterialField{{},
                    {},
                    {},
                    MaterialValue::boolean(false),
                    "vertexColorModulate",
                    "Vertex Colour",
                    {},
                    "Multiply the albedo by the mesh COLOR_0 attribute.",
                    false,
                    K::Bool},
      choice("shadingModel", "Shading", kShadingChoices, false,
             "`unlit` skips the lighting entirely and draws the albedo flat."),
      choice("cullMode", "Cull", kCullChoices, true, "Which side of a face is discarded. `none` draws both."),
      choice("transparency", "Transparency", kTransparencyChoices, false,
             "`alpha_test` discards below the cutoff; `blend` is not drawn here yet."),
      number("alphaCutoff", "Alpha Cutoff", 0.5, 1, 0.01, false,
             "The alpha below which a texel is discarded, for `alpha_test`."),
  };
}

// Compares bit patterns, so 0 and −0 differ, while two NaNs of any payload count as equal.
bool same_number(double a, double b) {
  if (std::isnan(a) && std::isnan(b)) return true;
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// Half up at the fourth decimal; −0 becomes 0.
double round4(double x) {
  // For example 0.12346 gives about 1234.6, whose floor is 1234; the remainder is at least one
  // half, so the result is 1235 / 10000 = 0.1235.
  const double y = x * 10000;
  const double f = std::floor(y);
  const double r = (y - f >= 0.5 ? f + 1 : f) / 10000;
  // The comparison also holds for −0, which the clamps let through. Left as it is, same_number
  // would see it as different from a stored 0.
  return r == 0 ? 0.0 : r;
}

// The source record of the object at assets.materials[position], made (plain) where the
// reader kept none, or none when the file holds something else there.
JsonSource* material_source(JsonSource& root, std::size_t position) {
  // A plain record becomes an object so that the path can be followed further down. A record of
  // another kind is left alone and yields null.
  auto member = [](JsonSource& object, std::string_view key) -> JsonSource* {
    if (object.is_plain()) object.node = JsonSource::Object{};
    auto* o = object.if_object();
    return o ? &o->value_record(JsString(std::string(key))) : nullptr;
  };
  JsonSource* assets = member(root, "assets");
  JsonSource* materials = assets ? member(*assets, "materials") : nullptr;
  if (!materials) return nullptr;
  if (materials->is_plain()) materials->node = JsonSource::Array{};
  auto* array = materials->if_array();
  if (!array) return nullptr;
  // The source array may be shorter than the JSON array: with one element and position 3 it grows
  // to four, the new ones default-made.
  if (position >= array->elements.size()) array->elements.resize(position + 1);
  // Taken after the resize, since growing the array may move its elements.
  JsonSource* material = &array->elements[position];
  if (material->is_plain()) material->node = JsonSource::Object{};
  return material->if_object() ? material : nullptr;
}

// The caller must pass a record that holds an object, as the result of if_object is not tested
// here; a non-null result of material_source meets this.
void record_number(JsonSource& object_source, std::string_view key, double value) {
  JsonSource& record = object_source.if_object()->value_record(JsString(std::string(key)));
  record = JsonSource{ScalarSource{number_source_text(value)}};
}

}  // namespace

bool MaterialValue::same_as(const MaterialValue& other) const {
  // Values of different types are never equal, and this test is what lets the std::get calls below
  // succeed.
  if (v.index() != other.v.index()) return false;
  if (auto* x = std::get_if<double>(&v)) return same_number(*x, std::get<double>(other.v));
  if (auto* c = std::get_if<Vec3>(&v)) {
    const Vec3& d = std::get<Vec3>(other.v);
    return same_number((*c)[0], d[0]) && same_number((*c)[1], d[1]) && same_number((*c)[2], d[2]);
  }
  return v == other.v;
}

std::string MaterialValue::display() const {
  if (auto* x = std::get_if<double>(&v)) return js_number_to_string(*x);
  if (auto* b = std::get_if<bool>(&v)) return *b ? "true" : "false";
  if (auto* s = std::get_if<std::string>(&v)) return *s;
  const Vec3& c = std::get<Vec3>(v);
  return js_number_to_string(c[0]) + "," + js_number_to_string(c[1]) + "," + js_number_to_string(c[2]);
}

std::span<const MaterialField> material_fields() {
  // Built on the first call and kept until the program ends, so the span and the field pointers
  // handed out stay valid.
  static const std::vector<MaterialField> fields = make_fields();
  return fields;
}

const MaterialField* material_field_by_key(std::string_view key) {
  for (const MaterialField& f : material_fields()) {
    if (f.key == key) return &f;
  }
  return nullptr;
}

// An absent member reads as the field's default, so callers can't tell it from a member that
// spells the default out. Stored values come back as they are, neither clamped nor rounded.
MaterialValue material_field_value(const ManifestMaterial& m, const MaterialField& field) {
  auto number = [&](const std::optional<double>& x) { return x ? MaterialValue::number(*x) : field.default_value; };
  auto text = [&](const std::optional<std::string>& s) { return s ? MaterialValue::text(*s) : field.default_value; };
  auto colour = [&](const std::optional<Vec3>& c) { return c ? MaterialValue{*c} : field.default_value; };
  const std::string_view key = field.key;
  if (key == "color") return colour(m.color);
  if (key == "specularColor") return colour(m.specular_color);
  if (key == "shininess") return number(m.shininess);
  if (key == "halfLambert") return number(m.half_lambert);
  if (key == "steepAngleDiffusion") return number(m.steep_angle_diffusion);
  if (key == "diffuseSpecularTint") return number(m.diffuse_specular_tint);
  if (key == "alphaCutoff") return number(m.alpha_cutoff);
  if (key == "vertexColorModulate") {
    return m.vertex_color_modulate ? MaterialValue::boolean(*m.vertex_color_modulate) : field.default_value;
  }
  if (key == "shadingModel") return text(m.shading_model);
  if (key == "cullMode") return text(m.cull_mode);
  if (key == "transparency") return text(m.transparency);
  return field.default_value;
}

// A wrong type, a non-finite number or an unknown choice is an error, but a finite number out of
// range is pulled to the nearest bound: shininess 600 becomes 512.
Result<MaterialValue> check_material_value(const MaterialField& field, const MaterialValue& value) {
  const std::string key(field.key);
  switch (field.kind) {
    case MaterialFieldKind::Number: {
      const double* x = std::get_if<double>(&value.v);
      if (!x || !std::isfinite(*x)) return fail(key + " takes a number; got " + value.display());
      // A missing bound becomes an infinity, which leaves that side open. NaN has already been
      // refused, so the comparisons are well defined.
      double y = std::max(*x, field.min.value_or(-std::numeric_limits<double>::infinity()));
      y = std::min(y, field.max.value_or(std::numeric_limits<double>::infinity()));
      return MaterialValue::number(round4(y));
    }
    case MaterialFieldKind::Colour: {
      const Vec3* c = std::get_if<Vec3>(&value.v);
      if (!c) return fail(key + " takes three components");
      for (double x : *c) {
        if (!std::isfinite(x)) return fail(key + " takes finite numbers");
      }
      Vec3 out;
      // Components have a floor of 0 but no ceiling: (-0.2, 0.5, 1.7) becomes (0, 0.5, 1.7).
      for (int i = 0; i < 3; ++i) out[i] = round4(std::max((*c)[i], 0.0));
      return MaterialValue{out};
    }
    case MaterialFieldKind::Bool:
      if (!std::holds_alternative<bool>(value.v)) return fail(key + " takes a boolean");
      return value;
    case MaterialFieldKind::Choice: {
      const std::string* s = std::get_if<std::string>(&value.v);
      if (s && std::find(field.choices.begin(), field.choices.end(), *s) != field.choices.end()) return value;
      std::string choices;
      for (std::size_t i = 0; i < field.choices.size(); ++i) {
        if (i) choices += ", ";
        choices += field.choices[i];
      }
      return fail(key + " takes one of " + choices + "; got " + value.display());
    }
  }
  return fail(key + " cannot be edited");
}

JsonValue material_field_json(const MaterialValue& value) {
  if (auto* x = std::get_if<double>(&value.v)) return JsonValue(*x);
  if (auto* b = std::get_if<bool>(&value.v)) return JsonValue(*b);
  if (auto* s = std::get_if<std::string>(&value.v)) return JsonValue(*s);
  const Vec3& c = std::get<Vec3>(value.v);
  return JsonValue(JsonArray{JsonValue(c[0]), JsonValue(c[1]), JsonValue(c[2])});
}

// Keeps a whole number looking like a decimal: 32 becomes "32.0" and 0.5 stays "0.5". Text with an
// exponent, such as "1e+21", is left alone because ".0" after it would not be valid JSON. JSON has
// no infinities or NaN, hence "null".
std::string number_source_text(double x) {
  if (!std::isfinite(x)) return "null";
  std::string text = js_number_to_string(x);
  if (text.find_first_of(".eE") == std::string::npos) text += ".0";
  return text;
}

// Returns true when the edit was applied, false when the value was already in effect, and an error
// when the key, material or value is refused or the edited root does not parse.
Result<bool> apply_material_edits(ManifestDocument& document, std::string_view material_id, std::string_view key,
                                  const MaterialValue& value) {
  const MaterialField* field = material_field_by_key(key);
  if (!field) return fail("'" + std::string(key) + "' is not an editable material parameter");
  const auto& materials = document.manifest.materials;
  auto material =
      std::find_if(materials.begin(), materials.end(), [&](const ManifestMaterial& m) { return m.id == material_id; });
  if (material == materials.end()) return fail("no material '" + std::string(material_id) + "' in this scene");
  auto normalised = check_material_value(*field, value);
  if (!normalised) return fail(normalised.error());
  // Compared after normalising, so asking for shininess 600 when 512 is stored changes nothing.
  // Asking for the default of an absent member also ends here, without writing it.
  if (normalised->same_as(material_field_value(*material, *field))) return false;
  // Setting halfLambert back to 0 removes its member, while shininess set to 32 is written out
  // because that field keeps its default.
  const bool remove = !field->keep_default && normalised->same_as(field->default_value);
  // The entry's recorded index, not its place in the checked list, addresses both the JSON array
  // and the source array.
  const std::size_t position = material->index;

  JsonValue* assets = document.root.get("assets");
  JsonValue* list = assets ? assets->get("materials") : nullptr;
  JsonArray* array = list ? list->if_array() : nullptr;
  JsonObject* object = array && position < array->size() ? (*array)[position].if_object() : nullptr;
  // Only this material's object and its source record change, so only they are kept aside:
  // copying the whole document would cost more than the edit on every dragged frame.
  std::optional<JsonObject> saved_object;
  std::optional<JsonSource> saved_record;
  JsonSource* record = material_source(document.source, position);
  if (object) {
    saved_object = *object;
    if (record) saved_record = *record;
    if (remove) {
      object->remove(key);
    } else {
      // Must be read before the insert, after which the key is present in either case.
      const bool was_present = object->contains_key(key);
      object->insert(key, material_field_json(*normalised));
      // Only a number whose key is new to the object gets a source text here, so a fresh 1 is
      // recorded as "1.0". For a key already there the record is not touched.
      if (const double* x = std::get_if<double>(&normalised->v); x && !was_present && record) {
        record_number(*record, key, *x);
      }
    }
  }
  // The model is derived again from the edited root instead of being patched, so the edit passes
  // the same checks as a file being read.
  auto reparsed = parse_manifest(document.root);
  if (!reparsed) {
    // Both pointers still lead into the document, because parse_manifest takes the root as const.
    // A saved copy exists only where its pointer was non-null.
    if (saved_object) *object = std::move(*saved_object);
    if (saved_record) *record = std::move(*saved_record);
    return fail(reparsed.error());
  }
  // This replaces the material list, so the `material` iterator must not be used after it.
  document.manifest = std::move(*reparsed);
  return true;
}

}  // namespace vantolin::core
