// The UV editor's main area: the header rows, the canvas with the texture, its scratch margin,
// the wireframe, vertices, selection and box, and the status strip; and the textures it keeps.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include <imgui.h>

#include "vantolin-core/common/log.h"
#include "vantolin-ui/textures/textures.h"
#include "vantolin-ui/uv/edit.h"
#include "vantolin-ui/uv/store.h"
#include "vantolin-ui/uv/view.h"

namespace vantolin::ui {

inline constexpr float kUvStatusHeight = 22;
inline constexpr std::uint64_t kUvMaxDrawnVertices = 40000;
inline constexpr const char* kUvCanvasHint =
    "Drag to move · ctrl locks an axis · box-select empty space · shift adds · middle-drag pans";

// The header bar, the tools row and, with a texture, the paint row and its palette popup.
void uv_header_rows(UvViewState& view, UvStore& store, const UvDescription& description, core::MessageLog& log);

// The kept segments of the accepted edges, as one batch of quads; the number drawn.
std::uint64_t draw_uv_edges(ImDrawList& draw, const core::UvMap& map, const UvViewTransform& view,
                            std::array<float, 4> clip, float width, std::array<std::uint8_t, 4> colour,
                            const std::function<bool(std::uint64_t)>& filter);

// A square of side 2h on the point, unless it lies more than h outside the canvas on either axis.
void draw_uv_vertex(ImDrawList& draw, const UvViewTransform& view, std::array<float, 4> canvas,
                    std::array<double, 2> uv, float h, std::array<std::uint8_t, 4> colour);

// The 10 × 10 straight-alpha amber bands of the scratch margin, and the 16 × 16 checker.
std::vector<std::uint8_t> uv_hatch_rgba();
std::vector<std::uint8_t> uv_checker_rgba();

// Builds or refreshes the workspace texture from the grid when its key changed.
void sync_workspace_texture(UvViewState& view, TexturePort* port, const core::PaintGrid& grid,
                            const UvDescription& description, std::uint64_t revision);

// One frame of the main area within the rectangle (min x, min y, max x, max y).
void uv_editor_frame(std::array<float, 4> area, UvViewState& view, UvStore& store, const UvDescription& description,
                     core::MessageLog& log, TexturePort* port);

}  // namespace vantolin::ui
