// A named extension of a glTF object, present only when JavaScript would call it truthy.
#include <cmath>

#include "vantolin-core/model/gltf/scene/scene_data.h"

namespace vantolin::core {

const JsonValue* extension_value(const JsonValue& value, std::string_view name) {
  const JsonValue* extensions = value.get("extensions");
  const JsonValue* found = extensions ? extensions->get(name) : nullptr;
  if (!found) return nullptr;
  switch (found->kind()) {
    case JsonKind::Null: return nullptr;
    case JsonKind::Bool: return *found->if_bool() ? found : nullptr;
    case JsonKind::Number: {
      const double x = *found->if_number();
      return x == 0 || std::isnan(x) ? nullptr : found;
    }
    case JsonKind::String: return found->if_string()->text.empty() ? nullptr : found;
    case JsonKind::Array:
    case JsonKind::Object: return found;
  }
  return nullptr;
}

}  // namespace vantolin::core
