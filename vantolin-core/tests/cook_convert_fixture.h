// Small models for the HUBO conversion tests: a triangle accessor set, documents from JSON
// text, and the conversion run through a GLB written from the same document.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "vantolin-core/model/cook/convert/convert.h"
#include "vantolin-core/model/gltf/write/write.h"
#include "vantolin-core/tests/gltf_fixture.h"

namespace vantolin::core::testing {

inline Accessor vec3(const std::vector<double>& values) {
  return make_accessor(ElementType::Vec3, ComponentType::F32, values);
}
inline Accessor vec4(const std::vector<double>& values) {
  return make_accessor(ElementType::Vec4, ComponentType::F32, values);
}
inline Accessor scalar(const std::vector<double>& values) {
  return make_accessor(ElementType::Scalar, ComponentType::F32, values);
}

// Accessor 0: a unit right triangle's three positions.
inline Accessor triangle_positions() { return vec3({0, 0, 0, 1, 0, 0, 0, 1, 0}); }

// The conversion of the document, its clips read from the GLB the document writes.
inline HuboConversion convert(const GltfDocument& document, const HuboSettings& settings = {}) {
  std::vector<std::uint8_t> glb;
  if (auto written = write_glb(document)) {
    glb = std::move(*written);
  } else {
    ADD_FAILURE() << "the fixture does not write: " << written.error();
  }
  auto converted = convert_to_hubo(document, glb, settings, 7);
  if (!converted) {
    ADD_FAILURE() << converted.error();
    return {};
  }
  return std::move(*converted);
}

inline HuboSettings unordered_float_settings() {
  HuboSettings s;
  s.reorder = Reorder::None;
  s.positions.value = PositionPrecision::Float{};
  return s;
}

}  // namespace vantolin::core::testing
