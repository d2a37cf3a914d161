// What one single-scene 3D view hands the renderer each frame: the shader's uniform records,
// line vertices and the view's frame.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "vantolin-ui/view3d/filtering.h"
#include "vantolin-ui/view3d/records.h"

namespace vantolin::ui {

using Vec4f = std::array<float, 4>;
using Mat4f = std::array<float, 16>;  // column-major

// The scene shader's per-view uniform block (std140, 192 bytes).
struct FrameUniform {
  Mat4f projection{};
  Mat4f view{};
  Vec4f light_dir{};  // towards the key light, view space
  Vec4f light_color{};
  Vec4f sky{};
  Vec4f ground{};
};
static_assert(sizeof(FrameUniform) == 192);

// The scene shader's per-draw uniform block (std140, 208 bytes).
struct DrawUniform {
  Mat4f model_view{};
  Mat4f normal{};
  Vec4f diffuse{};
  Vec4f specular{};
  Vec4f p0{};  // shininess, half Lambert, steep-angle diffusion, diffuse-specular tint
  Vec4f p1{};  // alpha cutoff, use map, vertex-colour modulate, alpha test
  Vec4f p2{};  // unlit, show vertex colour, has colours
};
static_assert(sizeof(DrawUniform) == 208);

// One line end: position, then a linear colour.
struct LineVertex {
  std::array<float, 3> position{};
  Vec4f color{};
};
static_assert(sizeof(LineVertex) == 28);

// sRGB (20, 22, 27), opaque, in linear light.
inline constexpr Vec4f kViewClearColor{0.006995410192757845f, 0.00802319310605526f, 0.010960093699395657f, 1.0f};

struct SingleViewFrame {
  std::vector<LineVertex> grid_lines;     // depth-tested
  std::vector<LineVertex> overlay_lines;  // drawn over everything
  std::shared_ptr<const DrawAssets> scene;
  std::uint64_t viewer_id = 0;
  std::array<float, 4> rect{};  // min x, min y, max x, max y in points
  FrameUniform frame;
  Vec4f clear = kViewClearColor;
  TextureFiltering filtering;
  std::uint8_t view_mode = 0;  // 1 wireframe, 2 vertex colour, else shaded
};

}  // namespace vantolin::ui
