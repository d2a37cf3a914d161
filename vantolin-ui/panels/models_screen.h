// The Models screen: the totals strip, the settings and inspector side panels, the central view
// with its lighting overlay, the view controls and the Models entries of the top bar.
#pragma once

#include "vantolin-ui/layout.h"
#include "vantolin-ui/models/workspace.h"

namespace vantolin::core {
class MessageLog;
}

namespace vantolin::ui {

class Host;
class RowFlow;
struct App;
struct ImagesWorkspace;

// Without a flow the items are laid side by side.
void models_view_mode_buttons(bool enabled, std::uint8_t& view_mode, RowFlow* flow = nullptr);
void models_view_options(bool enabled, ViewerState& viewer, ModelsViewOptions& view, RowFlow* flow = nullptr);

// The camera of a preset button: position from the table, target the origin, orbit and pan reset.
void apply_camera_preset(ModelsViewOptions& view, std::size_t preset);

// Sun and Ambient ranges and steps of a shading model.
struct LightRange {
  double sun_max = 4;
  double sun_step = 0.05;
  double ambient_max = 4;
  double ambient_step = 0.05;
};
LightRange light_range(ShadingModel model);
// A light slider's edited value, snapped to its step.
double snap_light(double value, double step);

void models_totals_strip(const ModelsWorkspace& models, const ImagesWorkspace& images);
void models_settings_host(ModelsWorkspace& models);
void models_central_view(ModelsWorkspace& models, PanelRect rect);

// The before/after viewer over the rectangle; waits for the viewer widget of the Models pair.
void models_viewer_slot(ModelsWorkspace& models, PanelRect rect);
// The UV editor over the rectangle; empty until the UV host lands.
void models_uv_slot(ModelsWorkspace& models, PanelRect rect);

// Whether the export buttons can start anything yet; they stay disabled until the export action
// of the Models workspace is joined to them.
bool models_export_ready(const ModelsWorkspace& models);
// Starts the export of every model; nothing until the export action is joined.
void request_models_export_all(ModelsWorkspace& models);
void request_models_bundle(ModelsWorkspace& models, std::uint64_t id, core::MessageLog& log);

void models_top_bar(ModelsWorkspace& models, core::MessageLog& log, RowFlow& flow);

// The totals strip as a top panel, then the side panels and the centre.
void models_compare_strip(App& app);
void models_workspace_ui(App& app, Host& host);

}  // namespace vantolin::ui
