// Small glTF documents made in code for the draw-data tests, and reads of what a build made.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "vantolin-core/image/io/png_writer.h"
#include "vantolin-core/tests/gltf_fixture.h"
#include "vantolin-ui/draw/scene.h"

namespace vantolin::ui::testing {

using core::Accessor;
using core::ComponentType;
using core::ElementType;
using core::GltfDocument;
using core::testing::document_of;
using core::testing::make_accessor;

inline Accessor vec3(const std::vector<double>& values) {
  return make_accessor(ElementType::Vec3, ComponentType::F32, values);
}
inline Accessor vec2(const std::vector<double>& values) {
  return make_accessor(ElementType::Vec2, ComponentType::F32, values);
}
inline Accessor vec4(const std::vector<double>& values) {
  return make_accessor(ElementType::Vec4, ComponentType::F32, values);
}
inline Accessor scalar_u32(const std::vector<double>& values) {
  return make_accessor(ElementType::Scalar, ComponentType::U32, values);
}

// A unit square in z = 0: four corners, counter-clockwise.
inline const std::vector<double> kSquare = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};

// One node drawing mesh 0, whose primitives are given as JSON text.
inline GltfDocument one_mesh(std::string_view primitives, std::vector<Accessor> accessors,
                             std::string_view extra = "") {
  std::string root = R"({"asset":{"version":"2.0"},"meshes":[{"primitives":[)" + std::string(primitives) +
                     R"(]}],"nodes":[{"mesh":0}],"scenes":[{"nodes":[0]}])" + std::string(extra) + "}";
  return document_of(root, std::move(accessors));
}

inline DrawScene build(const GltfDocument& document, bool pose = false) {
  return build_draw_scene(document, {.keep_pose_data = pose});
}

// A PNG of w × h pixels, each (r, g, b, 255) with r, g the position.
inline std::vector<std::uint8_t> png_image(std::uint32_t w, std::uint32_t h) {
  std::vector<std::uint8_t> rgba;
  for (std::uint32_t y = 0; y < h; ++y) {
    for (std::uint32_t x = 0; x < w; ++x) rgba.insert(rgba.end(), {std::uint8_t(x), std::uint8_t(y), 7, 255});
  }
  auto png = core::encodeRgba8(rgba, w, h, 6);
  EXPECT_TRUE(png.ok());
  return png.ok() ? *png : std::vector<std::uint8_t>{};
}

inline core::GltfImage image_of(std::vector<std::uint8_t> bytes) {
  return core::GltfImage{.bytes = std::move(bytes), .mime_type = std::nullopt};
}

}  // namespace vantolin::ui::testing
