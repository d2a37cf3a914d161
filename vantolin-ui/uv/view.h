// The UV editor's view state, its transforms between UV space, canvas pixels and grid texels,
// and the lookups the canvas and the header make on them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include <imgui.h>

#include "vantolin-core/model/qesh/uv.h"
#include "vantolin-core/model/qesh/uv_edit.h"
#include "vantolin-core/model/qesh/uv_texture.h"
#include "vantolin-ui/textures/textures.h"
#include "vantolin-ui/uv/store.h"

namespace vantolin::ui {

enum class Tool : std::uint8_t { Vertex = 0, Island = 1, IslandTexture = 2, Pencil = 3 };
enum class SampleRequest : std::uint8_t { Background = 0, Pencil = 1, None = 2 };
enum class ExportContents : std::uint8_t { Texture = 0, Layout = 1, Both = 2 };

inline constexpr std::uint8_t kPaletteClosed = 2;

struct SaveLayout {
  std::string file_name;
  std::vector<std::uint8_t> png;
};
struct ChooseOverlay {};
using UvHostRequest = std::variant<SaveLayout, ChooseOverlay>;

struct UvOverlayImage {
  std::string name;
  std::vector<std::uint8_t> rgba;  // unmultiplied
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

struct BoxSelect {
  std::array<double, 2> start{0, 0};
  std::array<double, 2> current{0, 0};
  bool add = false;
};

enum class DragPixels : std::uint8_t { None = 0, Box = 1, EmptyFootprint = 2 };

struct MoveDrag {
  core::SelectionSnapshot snapshot;
  DragPixels pixels = DragPixels::None;
  std::array<double, 4> box{0, 0, 0, 0};
  std::optional<std::string> texture_key;
  core::Footprint moving;
  core::Footprint protected_texels;
  core::Footprint others_core;
  core::TexelGrid grid;
  std::uint32_t fill = 0;
  bool has_offset = false;
  std::array<double, 2> offset{0, 0};
  std::uint64_t dropped = 0;
  std::array<double, 2> anchor{0, 0};
  std::array<double, 2> start{0, 0};
  std::array<double, 2> last_offset{0, 0};
  bool started = false;
  core::DragAxes axis = core::DragAxes::Both;
};

using DragState = std::variant<std::monostate, BoxSelect, MoveDrag>;

struct WorkspaceTextureKey {
  std::string texture_key;
  std::uint64_t revision = 0;
  std::uint64_t grid_width = 0;
  std::uint64_t grid_height = 0;
};

// The transform between UV space and the canvas: the UV point at the canvas centre, canvas
// pixels per UV unit, the canvas size.
struct UvViewTransform {
  std::array<double, 2> centre{0.5, 0.5};
  double zoom = 512;
  std::array<double, 2> view_size{1, 1};
  std::array<double, 2> origin{0, 0};  // the canvas's top-left corner
};

// Named apart from the image view's zoom range: two inline variables of one name would be one symbol.
inline constexpr double kUvMinZoom = 8;
inline constexpr double kUvMaxZoom = 60000;

struct UvViewState {
  std::array<double, 2> centre{0.5, 0.5};
  double zoom = 512;
  std::array<double, 2> view_size{1, 1};
  bool fit_pending = true;
  std::array<float, 4> canvas_rect{0, 0, 0, 0};
  std::optional<Texture> workspace_texture;
  WorkspaceTextureKey workspace_key;
  std::optional<Texture> checker_texture;
  std::optional<Texture> hatch_texture;
  std::optional<UvOverlayImage> overlay_image;
  std::optional<Texture> overlay_texture;
  bool overlay_shown = true;
  float overlay_opacity = 0.45f;
  bool overlay_picker = false;
  bool guides = true;
  float wire_opacity = 0.9f;
  std::array<std::uint8_t, 3> wire_rgb{74, 222, 128};
  std::uint64_t slot_index = 0;
  std::set<std::uint64_t> selection;
  DragState drag;
  bool stroke_open = false;
  std::array<std::int64_t, 2> stroke_last{0, 0};
  std::uint64_t stroke_painted = 0;
  std::optional<std::array<std::int64_t, 2>> hovered_texel;
  std::optional<std::array<float, 2>> hover_pos;
  std::optional<ImGuiMouseButton> pan_button;
  std::array<float, 2> pan_last{0, 0};
  std::string status;
  Tool tool = Tool::Vertex;
  core::SnapMode snap = core::SnapMode::Corner;
  double mirror_tolerance = 4;
  SampleRequest sample_request = SampleRequest::None;
  std::uint8_t palette_target = kPaletteClosed;
  std::array<std::uint8_t, 3> match_colour{128, 128, 128};
  std::uint32_t background_colour = 0;
  std::uint32_t pencil_colour = 0;
  std::uint32_t export_scale = 4;
  ExportContents export_contents = ExportContents::Both;
  bool overlay_open = false;
  bool export_open = false;
  std::vector<UvHostRequest> host_requests;
  std::vector<ImTextureID> stale_textures;  // dropped where no port was at hand; the canvas gives them back
  std::optional<std::string> seen_subject;
  std::optional<std::string> seen_paint_key;

  UvViewTransform transform(std::array<double, 2> origin = {0, 0}) const { return {centre, zoom, view_size, origin}; }

  // Stores the tool; moving onto an island tool with a map widens the selection to whole islands.
  void set_tool(Tool next, const core::UvMap* map = nullptr);

  // Drops a texture; the canvas gives it back to the port on its next frame.
  void drop_texture(std::optional<Texture>& texture) {
    if (texture) stale_textures.push_back(texture->id);
    texture.reset();
  }
};

std::array<float, 2> uv_to_canvas(const UvViewTransform& view, std::array<double, 2> uv);
std::array<double, 2> canvas_to_uv(const UvViewTransform& view, std::array<float, 2> point);

// The grid texel under a canvas point; may lie outside the grid.
std::array<std::int64_t, 2> screen_to_texel(const UvViewTransform& view, std::array<float, 2> point,
                                            const core::TexelGrid& grid);

// The grid's extent in UV: left, right, top and bottom edges.
std::array<double, 4> grid_uv_extent(const core::TexelGrid& grid);

// The vertex nearest the point within 11 pixels; the later id wins a tie.
std::optional<std::uint64_t> pick_vertex(const UvViewTransform& view, const core::UvMap& map,
                                         std::array<float, 2> point);

std::set<std::uint64_t> vertices_in_uv_rect(const core::UvMap& map, std::array<double, 2> a, std::array<double, 2> b);

// A window of the grid as RGBA values (red in the low byte); an index without a palette entry
// or past the grid's pixels is transparent black.
std::vector<std::uint32_t> grid_window_rgba(const core::PaintGrid& grid, std::span<const std::uint8_t> palette,
                                            std::int64_t x, std::int64_t y, std::uint64_t width, std::uint64_t height);

// Replaces a rectangle of grid texels (clipped to the grid) in the workspace texture, when the
// texture was built from a grid of this size.
void upload_grid_region(TexturePort* port, const UvViewState& view, const core::PaintGrid& grid,
                        std::span<const std::uint8_t> palette, std::int64_t x, std::int64_t y, std::int64_t width,
                        std::int64_t height);

// The wireframe colour at the view's opacity times `factor`, as straight-alpha bytes.
std::array<std::uint8_t, 4> wire_colour(const UvViewState& view, double factor);

// The ids of the selection that name vertices of a map with `vertex_count` vertices, ascending;
// the canvas may keep ids from another map.
std::vector<std::uint64_t> selection_within(const std::set<std::uint64_t>& selection, std::uint64_t vertex_count);
std::set<std::uint64_t> selection_set_within(const std::set<std::uint64_t>& selection, std::uint64_t vertex_count);

// Frames the UVs: the map's extent joined with the unit tile, at 0.88 of the canvas, the zoom
// within 8 .. 60000; only marks `fit_pending` while the canvas has no width yet.
void frame_uvs(UvViewState& view, const core::UvMap* map);

}  // namespace vantolin::ui
