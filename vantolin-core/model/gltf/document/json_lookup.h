// Member lookups of a kind shared by the glTF JSON helpers; not a public interface.
#pragma once

#include <algorithm>
#include <string_view>

#include "vantolin-core/common/json/json.h"

namespace vantolin::core::gltf_detail {

// The first member with the key when it is an array (an object); Obj may be const.
template <class Obj>
auto* array_member(Obj& object, std::string_view key) {
  auto* value = object.get(key);
  return value ? value->if_array() : nullptr;
}

template <class Obj>
auto* object_member(Obj& object, std::string_view key) {
  auto* value = object.get(key);
  return value ? value->if_object() : nullptr;
}

inline bool is_string(const JsonValue& value, std::string_view text) {
  const JsString* s = value.if_string();
  return s && s->text == text;
}

inline bool has_string(const JsonArray* array, std::string_view text) {
  return array && std::any_of(array->begin(), array->end(), [&](const JsonValue& v) { return is_string(v, text); });
}

}  // namespace vantolin::core::gltf_detail
