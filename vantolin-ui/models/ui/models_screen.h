// The Models screen: the totals strip, the settings and inspector side panels, the central view
// with its lighting overlay, the view controls and the Models entries of the top bar.
#pragma once

#include "vantolin-ui/models/workspace.h"
#include "vantolin-ui/widgets/layout.h"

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
// The camera presets frame `reach`: every visible model (`visible_reach`).
void models_view_options(bool enabled, ViewerState& viewer, RowFlow* flow = nullptr, const CameraReach& reach = {});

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
void models_central_view(App& app, Host& host, PanelRect rect);

// The before/after viewer of the Models pair over the rectangle.
void models_viewer_slot(App& app, PanelRect rect);
// The UV editor over the rectangle.
void models_uv_slot(App& app, Host& host, PanelRect rect);
// The UV editor's keys of this frame, while it is shown.
void models_uv_key_frame(App& app);

// Asks for "Export all…" or "Save as bundle…" of `id`; the workspace's update carries it out.
void request_models_export_all(ModelsWorkspace& models);
void request_models_bundle(ModelsWorkspace& models, std::uint64_t id, core::MessageLog& log);

void models_top_bar(ModelsWorkspace& models, core::MessageLog& log, RowFlow& flow);

// The totals strip as a top panel, then the side panels and the centre.
void models_compare_strip(App& app);
void models_workspace_ui(App& app, Host& host);

}  // namespace vantolin::ui
