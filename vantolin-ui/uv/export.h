// The UV layout export: the texture, the UV wireframe or both drawn into an RGBA image at a
// scale, its PNG bytes and the file name it is offered under.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/result.h"
#include "vantolin-core/model/qesh/uv.h"
#include "vantolin-core/model/qesh/uv_texture.h"
#include "vantolin-ui/uv/view.h"

namespace vantolin::ui {

struct LayoutExportInput {
  const core::PaintGrid* grid = nullptr;  // the slot's texture, when it has one
  std::span<const std::uint8_t> palette;
  std::uint64_t texture_width = 0;
  std::uint64_t texture_height = 0;
  std::uint64_t slot = 0;
  double scale = 4;
  float wire_opacity = 0.9f;
  std::array<std::uint8_t, 3> wire_rgb{74, 222, 128};
  const core::UvMap* map = nullptr;
  bool draw_texture = true;
  bool draw_uvs = true;
};

struct LayoutImage {
  std::vector<std::uint8_t> rgba;  // unmultiplied, rows top to bottom
  std::uint64_t width = 0;
  std::uint64_t height = 0;
};

// The strength of a wireframe pass at this opacity, rounded to thousandths.
double layout_pass_strength(double strength, float wire_opacity);

LayoutImage render_uv_layout(const LayoutExportInput& input);

core::Result<std::vector<std::uint8_t>> encode_layout_png(const LayoutImage& image);

// "{mesh key}_{texture|uv|uv-over-texture}.png".
std::string layout_file_name(std::string_view mesh_key, ExportContents contents);

}  // namespace vantolin::ui
