// The before/after compare view's frame: one camera, the before scene left of the split and the
// after scene right of it, and the list of draws the renderer records for it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "vantolin-ui/view3d/draw_list.h"
#include "vantolin-ui/view3d/frame.h"

namespace vantolin::ui {

using SharedLines = std::shared_ptr<const std::vector<LineVertex>>;

// 0 shaded, 1 unlit, 2 wireframe, 3 overlay: the words of `view.shading`.
enum class RenderMode : std::uint8_t { Shaded = 0, Unlit = 1, Wireframe = 2, Overlay = 3 };

// The grid shader's uniform block (std140, 128 bytes).
struct GridUniform {
  Mat4f view_projection{};
  Vec4f camera{};   // the eye's foot on the plane
  Vec4f cell{};     // linear colour, spacing
  Vec4f section{};  // linear colour, spacing
  Vec4f params{};   // plane height, fade distance, tone-map flag
};
static_assert(sizeof(GridUniform) == 128);

// The standard shader's per-draw block shares the scene shader's size and slots.
struct StandardDrawUniform {
  Mat4f model_view{};
  Mat4f normal{};
  Vec4f color{};
  Vec4f surface{};  // roughness, metalness
  Vec4f p0{};       // alpha-test threshold, use map, vertex colours, double-sided
  Vec4f p1{};       // unlit, tone map, has colours, blended
  Vec4f p2{};
};
static_assert(sizeof(StandardDrawUniform) == sizeof(DrawUniform));

// One frame's render request of the compare view.
struct ViewFrame {
  std::optional<DrawMaterial> grey_material;
  std::shared_ptr<const DrawAssets> before;
  std::shared_ptr<const DrawAssets> after;
  SharedLines before_lines;
  SharedLines after_lines;
  std::uint64_t viewer_id = 0;
  Mat4 view = core::kMat4Identity;
  Mat4 projection = core::kMat4Identity;
  std::array<double, 2> light{1.0, 0.3};  // sun, ambient
  TextureFiltering filtering;
  float split = 0.5f;
  ShadingModel shading = ShadingModel::BlinnPhong;
  RenderMode render_mode = RenderMode::Shaded;
};

// What the compare paint carries: the frame, the view's rectangle in points and the uniforms.
struct CompareDraw {
  ViewFrame frame;
  std::array<float, 4> rect{};  // min x, min y, max x, max y
  FrameUniform uniforms;
  GridUniform grid;
};

// The grey material of the neutral-grey override.
DrawMaterial grey_override_material();
// Right-handed look-at with +Y up.
Mat4 compare_look_at(const std::array<double, 3>& eye, const std::array<double, 3>& target);
// 45° vertical, near 0.1, far 1000, depth 0..1.
Mat4 compare_projection(double aspect);

CompareDraw build_compare_draw(ViewFrame frame, std::array<float, 4> rect);

// The first column of the after side: floor(width × clamp(split, 0, 1)), saturated.
std::uint32_t compare_split_column(std::uint32_t width, float split);

struct PixelRect {
  std::uint32_t x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// A compare pipeline: cull (0 front faces, 1 back faces, 2 none), shading, wireframe, blended, depth bias.
struct CompareKey {
  std::uint32_t cull = 1;
  std::uint8_t shading = 0;
  std::uint8_t wireframe = 0;
  std::uint8_t blended = 0;
  std::uint8_t depth_bias = 0;
  friend auto operator<=>(const CompareKey&, const CompareKey&) = default;
};

struct CompareDrawRecord {
  CompareKey key;
  std::optional<TextureRef> texture;
  std::uint64_t mesh_id = 0;
  PixelRect scissor;
  std::uint32_t uniform_offset = 0;
  std::uint32_t first_index = 0;
  std::uint32_t index_count = 0;
};

struct LineBatch {
  std::uint32_t first = 0, end = 0;
  PixelRect scissor;
};

struct CompareDraws {
  std::vector<CompareDrawRecord> draws;  // opaque first, then blended far to near
  std::size_t opaque = 0;
  std::vector<std::uint8_t> records;  // one 208-byte block per draw, `stride` apart
  std::vector<LineVertex> lines;
  std::vector<LineBatch> batches;
};

// Both sides' draws in the view's order; `runs` answers for the meshes uploaded for this view.
CompareDraws build_compare_draws(const CompareDraw& draw, std::uint32_t width, std::uint32_t height,
                                 const UploadedRuns& runs, std::uint64_t stride);

}  // namespace vantolin::ui
