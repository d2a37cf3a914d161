// The before/after model viewer: its state and camera with inertia, the frame it hands the
// renderer, and the widget with the divider, the hold key and the captions.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include <imgui.h>

#include "vantolin-ui/view3d/bounds.h"
#include "vantolin-ui/view3d/captions.h"
#include "vantolin-ui/view3d/compare.h"
#include "vantolin-ui/view3d/port.h"

namespace vantolin::ui {

// Where a new viewer's camera stands, looking at the origin.
inline constexpr std::array<double, 3> kViewerStartEye{0, 0.6, 2.8};

struct CompareCamera {
  std::array<double, 3> eye = kViewerStartEye;
  std::array<double, 3> target{0, 0, 0};
  double yaw_velocity = 0;
  double pitch_velocity = 0;
  std::array<double, 3> pan_velocity{0, 0, 0};
  double zoom = 1.0;  // applied to the eye distance by the next step

  // One step of inertia: the velocities move the camera by a twentieth and decay by 0.95.
  void step();
  // A drag of (dx, dy) points in a view `height` points tall, so the point under the pointer follows it.
  void pan(double dx, double dy, double height);
};

// The camera presets: the button's label, its word (the hover text and `VANTOLIN_CAMERA`) and the eye.
struct CameraPreset {
  const char* label;
  std::string_view word;
  std::array<double, 3> eye;
};
inline constexpr std::array<CameraPreset, 4> kCameraPresets{{
    {"Front", "front-near", {0, 0.35, 1.5}},
    {"Front far", "front-far", {0, 0.5, 3.2}},
    {"Top", "top-near", {0, 1.8, 0.9}},
    {"Top far", "top-far", {0, 3.2, 1.6}},
}};

// The part of the viewer's space a preset frames: a box of edge `size` about `centre`. The presets
// are made for the unit box at the origin, where the viewer fits its first model.
struct CameraReach {
  std::array<double, 3> centre{0, 0, 0};
  double size = 1;
};

// The cube of the box's largest edge about its middle; the unit box for an empty or flat box.
CameraReach reach_of(const Bounds& box);

struct ViewerState {
  ViewerState();

  CompareLabels labels;
  std::uint64_t viewer_id = 0;
  CompareCamera camera;
  std::array<std::array<double, 2>, 2> lights{{{1.0, 0.3}, {2.0, 0.4}}};  // (sun, ambient) per shading model
  std::optional<std::pair<std::uint32_t, std::uint32_t>> pixel_size;
  TextureFiltering filtering;
  float split = 0.5f;
  std::uint8_t hold_mode = 0;  // 0 the divider, 1 hold H or Space for before
  ShadingModel shading = ShadingModel::BlinnPhong;
  std::uint8_t grey = 0;
  std::uint8_t holding = 0;
  RenderMode render_mode = RenderMode::Shaded;
  std::uint8_t drag_mode = 255;  // 0 orbit, 1 pan, 2 zoom, 3 divider, 255 none

  // The eye at `eye`, looking at the origin; orbit, pan and zoom in motion are dropped, as every camera change does.
  void set_camera(std::array<double, 3> eye);
  // The preset's eye scaled and moved with the reach, looking at its centre.
  void set_camera(const CameraPreset& preset, const CameraReach& reach);
  // What opening something shows: the camera a new viewer starts with, turned on the box's middle
  // and as far from it as the framing rule asks for the view's aspect. Until the viewer is drawn
  // again that is the aspect it was last drawn at; that draw fits the box to its own.
  void frame(const Bounds& box);
  // The box `frame` waits to fit to the next drawn view; any other camera change drops it.
  std::optional<Bounds> fit_pending;

  // The frame for a view over `rect` (min x, min y, max x, max y), without lines.
  ViewFrame view_frame(std::array<float, 4> rect, std::shared_ptr<const DrawAssets> before,
                       std::shared_ptr<const DrawAssets> after) const;
};

struct ViewerResponse {
  bool hovered = false;
  bool repaint = false;  // the camera still moves: draw the next frame at once
};

// The left and right captions; none without content to show.
std::optional<std::pair<std::string_view, std::string_view>> viewer_captions(const ViewerState& state,
                                                                             bool has_content);

// The hold key: H or Space down while no text field takes the keys.
bool hold_key_down(const ImGuiIO& io);

// The viewer over `min`..`max` (screen points); `renderer` none: nothing 3D is drawn.
ViewerResponse model_viewer(const char* id, ViewerState& state, ImVec2 min, ImVec2 max,
                            std::shared_ptr<const DrawAssets> before, std::shared_ptr<const DrawAssets> after,
                            SharedLines before_lines, SharedLines after_lines, View3dPort* renderer);

// Builds the frame's compare draw and hands it to the renderer over `rect`.
void add_compare_callback(const ViewFrame& frame, ImDrawList& painter, std::array<float, 4> rect, View3dPort* renderer);

}  // namespace vantolin::ui
