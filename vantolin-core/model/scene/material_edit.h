// The editable material parameters of a scene and the edit of one of them in scene.json.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "foundation/result.h"
#include "vantolin-core/common/json/json.h"
#include "vantolin-core/model/scene/manifest.h"

namespace vantolin::core {

// A number, a boolean, a text, or a linear RGB colour.
struct MaterialValue {
  std::variant<double, bool, std::string, Vec3> v;

  static MaterialValue number(double x) { return {x}; }
  static MaterialValue boolean(bool b) { return {b}; }
  static MaterialValue text(std::string s) { return {std::move(s)}; }
  static MaterialValue rgb(double r, double g, double b) { return {Vec3{r, g, b}}; }

  // Same variant; numbers bit-equal (a NaN equals a NaN).
  bool same_as(const MaterialValue& other) const;
  // Numbers by js_number_to_string, colours as "r,g,b".
  std::string display() const;
};

enum class MaterialFieldKind { Number, Colour, Bool, Choice };

struct MaterialField {
  std::optional<double> min;
  std::optional<double> max;
  std::optional<double> step;
  MaterialValue default_value;
  std::string_view key;
  std::string_view label;
  std::span<const std::string_view> choices;
  std::string_view help;
  bool keep_default = false;  // false: setting the default removes the key
  MaterialFieldKind kind = MaterialFieldKind::Number;
};

// The eleven parameters, in listing order.
std::span<const MaterialField> material_fields();

const MaterialField* material_field_by_key(std::string_view key);
MaterialValue material_field_value(const ManifestMaterial& material, const MaterialField& field);
Result<MaterialValue> check_material_value(const MaterialField& field, const MaterialValue& value);
JsonValue material_field_json(const MaterialValue& value);
// "null" when not finite; else the JavaScript text, with ".0" when it has no '.', 'e' or 'E'.
std::string number_source_text(double x);

// Edits one key of one material, whole or not at all; true when scene.json changed.
Result<bool> apply_material_edits(ManifestDocument& document, std::string_view material_id, std::string_view key,
                                  const MaterialValue& value);

}  // namespace vantolin::core
