// Small glTF fixtures made in code: JSON roots from text, accessors from values.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "vantolin-core/model/gltf/accessors/accessor.h"
#include "vantolin-core/model/gltf/document/document.h"
#include "vantolin-core/common/json/json_reader.h"
#include "vantolin-core/common/json/json_writer.h"

namespace vantolin::core::testing {

inline JsonObject json_object(std::string_view text) {
  auto parsed = parse_json(text);
  if (!parsed || !parsed->value.if_object()) {
    ADD_FAILURE() << "fixture JSON does not parse: " << text;
    return {};
  }
  return std::move(*parsed->value.if_object());
}

inline std::string json_text(const JsonObject& object) {
  std::string out;
  write_json_object(object, nullptr, out);
  return out;
}

inline std::string json_text(const JsonValue& value) {
  std::string out;
  write_json_value(value, nullptr, out);
  return out;
}

// An accessor holding the values, stored as the component type stores them.
inline Accessor make_accessor(ElementType element, ComponentType component, const std::vector<double>& values,
                              bool normalized = false) {
  Accessor a{.normalized = normalized, .element_type = element, .component_type = component};
  const std::size_t size = component_size(component);
  a.data.resize(values.size() * size);
  for (std::size_t i = 0; i < values.size(); ++i) {
    write_component_f64(component, values[i], std::span(a.data).subspan(i * size));
  }
  return a;
}

inline GltfDocument document_of(std::string_view root, std::vector<Accessor> accessors = {}) {
  return GltfDocument{.root = json_object(root), .accessors = std::move(accessors)};
}

// `n` scalar float accessors, told apart by their one value (accessor i holds i).
inline std::vector<Accessor> numbered_accessors(std::size_t n) {
  std::vector<Accessor> out;
  for (std::size_t i = 0; i < n; ++i) {
    out.push_back(make_accessor(ElementType::Scalar, ComponentType::F32, {static_cast<double>(i)}));
  }
  return out;
}

}  // namespace vantolin::core::testing
