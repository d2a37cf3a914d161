// The Models screen and its top-bar entries.
#include "vantolin-ui/models/ui/models_screen.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <variant>

#include <imgui.h>

#include "foundation/number_text.h"
#include "vantolin-core/common/log.h"
#include "vantolin-ui/app/lib.h"
#include "vantolin-ui/models/pack.h"
#include "vantolin-ui/models/screen_rules.h"
#include "vantolin-ui/models/ui/models_inspector.h"
#include "vantolin-ui/models/ui/models_settings_panel.h"
#include "vantolin-ui/models/uv_host.h"
#include "vantolin-ui/models/view_scenes.h"
#include "vantolin-ui/panels/rows.h"
#include "vantolin-ui/text/number_texts.h"
#include "vantolin-ui/uv/editor.h"
#include "vantolin-ui/view3d/viewer_controls.h"
#include "vantolin-ui/widgets/busy_badge.h"
#include "vantolin-ui/widgets/drawn_text.h"
#include "vantolin-ui/widgets/fonts.h"
#include "vantolin-ui/widgets/row_flow.h"

namespace vantolin::ui {

namespace {

// Lays out one frame of the Models screen and draws its entries in the top bar.
// models_workspace_ui handles the UV keys, then draws the settings, the inspector and the central
// view, and runs a requested pack or split last. These parts work together through app.models,
// which holds the selection, view mode, lights and pending requests. The export buttons only put a
// request into export_state, and only while it is Idle, so a request can't replace one that is
// under way.
ImVec4 rgb(int r, int g, int b, int a = 255) { return ImVec4(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f); }

void sized_text(std::string_view text, ImVec4 colour, float size) {
  FontScope font(FontFace::Sans, size);
  ImGui::PushStyleColor(ImGuiCol_Text, colour);
  draw_text(text);
  ImGui::PopStyleColor();
}

// Also answers for disabled items, so a greyed-out button can still say what it does.
void hover_text(std::string_view text) {
  if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) ImGui::SetTooltip("%s", drawable_text(text).c_str());
}

// Places the next item on the top bar's row, or beside the last one when drawn on its own.
void next_item(RowFlow* flow, float width, bool first) {
  // A flow decides by width where the item goes. Without one the items simply follow each other on
  // one line, and the first has nothing to stand beside.
  if (flow) flow->place(width);
  else if (!first) ImGui::SameLine();
}

// The width is given because a Selectable would otherwise take all the free width. A click on the
// current entry returns false, so true means a real change.
bool selectable_label(const char* label, bool current) {
  return ImGui::Selectable(label, current, 0, ImVec2(ImGui::CalcTextSize(label).x, 0)) && !current;
}

// "Sun" or "Ambient", a 110 px slider over the pair, then the value.
void light_slider_row(const char* label, double& value, double maximum, double step) {
  // Both sliders are named "##light", so the label has to set their ids apart.
  ImGui::PushID(label);
  {
    FontScope font(FontFace::Sans, 11.0f);
    ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyle().Colors[ImGuiCol_TextDisabled]);
    const ImVec2 at = ImGui::GetCursorPos();
    ImGui::TextUnformatted(label);
    // The text has moved the cursor to the next line; this brings it back to the label's line at a
    // fixed 52 pixels, so the two sliders line up whatever their labels' widths.
    ImGui::SetCursorPos(ImVec2(at.x + 52, at.y));
    ImGui::PopStyleColor();
  }
  double t = value;
  const double minimum = 0;
  ImGui::SetNextItemWidth(110);
  // The slider moves a copy, and the snapped result is stored only on a change, so a value between
  // two steps stays until it is dragged. The empty format leaves the number off the slider, as it
  // is drawn beside it.
  if (ImGui::SliderScalar("##light", ImGuiDataType_Double, &t, &minimum, &maximum, "", ImGuiSliderFlags_AlwaysClamp))
    value = snap_light(t, step);
  ImGui::SameLine();
  sized_text(core::js_to_fixed(value, 2), rgb(200, 204, 212), 11.0f);
  ImGui::PopID();
}

// A window of its own over the viewer, 10 pixels in and 42 down from the corner. It sizes itself
// to its rows, and it doesn't take the focus when it appears.
void lighting_overlay(ViewerState& viewer_state, PanelRect viewer) {
  ImGui::SetNextWindowPos(ImVec2(viewer.min.x + 10, viewer.min.y + 42));
  ImGui::SetNextWindowBgAlpha(209 / 255.0f);
  ImGui::PushStyleColor(ImGuiCol_WindowBg, rgb(17, 18, 21, 209));
  ImGui::PushStyleColor(ImGuiCol_Border, rgb(42, 44, 51));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(8, 8));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 1);
  const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize |
                                 ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoMove |
                                 ImGuiWindowFlags_NoFocusOnAppearing;
  if (ImGui::Begin("##models_lighting", nullptr, flags)) {
    const LightRange range = light_range(viewer_state.shading);
    // Each shading model keeps its own pair of lights, so switching the shading brings back the
    // values last set for it.
    std::array<double, 2>& pair = viewer_state.lights[std::size_t(viewer_state.shading)];  // (sun, ambient)
    light_slider_row("Sun", pair[0], range.sun_max, range.sun_step);
    light_slider_row("Ambient", pair[1], range.ambient_max, range.ambient_step);
  }
  // ImGui wants End even when Begin returned false, so it stands outside the if. The two style
  // values and two colours are popped after it.
  ImGui::End();
  ImGui::PopStyleVar(2);
  ImGui::PopStyleColor(2);
}

// The group makes the caption and its line one item, so a SameLine after it puts the next column
// beside both.
void totals_column(const char* caption, const std::string& line) {
  ImGui::BeginGroup();
  {
    FontScope font(FontFace::Sans, 11.0f);
    ImGui::PushStyleColor(ImGuiCol_Text, kAccentColour);
    // Letter spacing 1: one glyph at a time.
    for (const char* c = caption; *c; ++c) {
      // Takes one byte at a time, so a caption has to be plain ASCII; a longer UTF-8 character
      // would be cut apart.
      const char glyph[2] = {*c, 0};
      ImGui::TextUnformatted(glyph);
      ImGui::SameLine(0, 1);
    }
    // Ends the line that the last SameLine left open, or the totals would land beside the caption.
    ImGui::NewLine();
    ImGui::PopStyleColor();
  }
  sized_text(line, rgb(200, 204, 212), 12.0f);
  ImGui::EndGroup();
}

}  // namespace

void models_view_mode_buttons(bool enabled, std::uint8_t& view_mode, RowFlow* flow) {
  ImGui::BeginDisabled(!enabled);
  const struct {
    const char* label;
    const char* hover;
  } modes[] = {{"3D", "The before/after viewer"},
               {"UV", "The selected model's UV map over its texture"},
               {"Split", "The viewer and the UV map side by side"}};
  // The position in the table is the stored mode: 0 for 3D, 1 for UV, 2 for Split.
  // models_central_view switches on the same numbers, so the order must not change on one side
  // alone.
  for (std::uint8_t i = 0; i < 3; ++i) {
    next_item(flow, RowFlow::label_width(modes[i].label), i == 0);
    if (selectable_label(modes[i].label, view_mode == i)) view_mode = i;
    hover_text(modes[i].hover);
  }
  ImGui::EndDisabled();
}

// The pushed id keeps these controls apart from others with the same names in the window.
void models_view_options(bool enabled, ViewerState& viewer, RowFlow* flow, const CameraReach& reach) {
  ImGui::BeginDisabled(!enabled);
  ImGui::PushID("models_view_options");
  viewer_controls_row("models-shader", "models-filtering", viewer, flow, reach);
  ImGui::PopID();
  ImGui::EndDisabled();
}

// Pbr has limits and steps of its own; other shading models take the values a LightRange starts
// with.
LightRange light_range(ShadingModel model) {
  if (model == ShadingModel::Pbr) return {4, 0.05, 1, 0.02};
  return {};
}

// A step of 0 means there is nothing to round to, so the value passes through unchanged.
double snap_light(double value, double step) { return step == 0 ? value : round_to_step(value, step); }

void models_totals_strip(const ModelsWorkspace& models, const ImagesWorkspace& images) {
  std::uint64_t before = 0;
  // A model without its source bytes adds 0 to the sum.
  for (const ModelEntry& model : models.models) before += model.source ? model.source->size() : 0;
  const std::uint64_t after = output_bytes(models, images);
  const std::optional<ModelCounts> before_totals = model_totals(models, false);
  const std::optional<ModelCounts> after_totals = model_totals(models, true);
  totals_column("BEFORE", totals_text(before, before_totals));
  ImGui::SameLine(0, 24);
  totals_column("AFTER", totals_text(after, after_totals));
  ImGui::SameLine(0, 24);
  ImGui::BeginGroup();
  // An output of 0 bytes is taken as no result yet and shows a dash, not a change in percent.
  const std::string size = after != 0 ? format_percent_change(double(before), double(after)) : "—";
  sized_text("Size " + size, rgb(154, 160, 171), 12.0f);
  // Needs the totals of both sides; if either is missing the line shows a dash.
  const std::string tris = after_totals && before_totals ? format_percent_change(double(before_totals->triangles),
                                                                                 double(after_totals->triangles))
                                                         : "—";
  sized_text("Triangles " + tris, ImGui::GetStyle().Colors[ImGuiCol_TextDisabled], 11.0f);
  ImGui::EndGroup();
}

// The panel edits a copy of the selected model's recipe. Without a model it is still drawn, with
// default settings and disabled, so the column doesn't go empty.
void models_settings_host(ModelsWorkspace& models) {
  ModelEntry* model = models.selected ? find_model(models, *models.selected) : nullptr;
  ModelsPanelContext context;
  context.settings = model ? model->recipe : core::OptimizeSettings{};
  // The typed text is kept in the workspace, so an unfinished entry lasts from one frame to the
  // next.
  context.draco_bits_text = &models.draco_bits_text;
  // The context holds only a pointer to the report, so this copy has to live until the panel has
  // been drawn.
  std::optional<core::CookReport> report;
  if (model && model->optimized && model->optimized->cook) report = model->optimized->cook;
  context.cook_report = report ? &*report : nullptr;
  ImGui::BeginDisabled(model == nullptr);
  models_settings_panel(context);
  ImGui::EndDisabled();
  // Stored only when the panel reports a change, so merely showing a model doesn't write its
  // recipe.
  if (model && context.changed) store_model_recipe(models, model->id, context.settings);
}

// Both scenes are built for this call and moved into the viewer; the 3D view itself stays owned by
// the app.
void models_viewer_slot(App& app, PanelRect rect) {
  auto [before, after] = viewer_scenes(app.models, app.images);
  model_viewer("##models_viewer", app.models.viewer, rect.min, rect.max, std::move(before), std::move(after), nullptr,
               nullptr, app.view3d.get());
}
void models_uv_slot(App& app, Host& host, PanelRect rect) {
  models_uv_host(app.models, {rect.min.x, rect.min.y, rect.max.x, rect.max.y}, app.images, host, app.log,
                 app.textures.get());
}

// The editor's keys while it is shown.
void models_uv_key_frame(App& app) {
  // Mode 0 shows no UV map, so the editor's keys aren't read there; modes 1 and 2 both show it.
  if (app.models.view_mode == 0 || app.models.models.empty()) return;
  const UvKeys keys = uv_editor_keys();
  models_uv_keys(app.models, keys.undo, keys.redo, keys.select_all, keys.escape, app.images);
}

// With no models it draws just the hint and leaves, so neither the viewer nor the UV map is asked
// to show an empty workspace.
void models_central_view(App& app, Host& host, PanelRect r) {
  ModelsWorkspace& models = app.models;
  ImDrawList* draw = ImGui::GetWindowDrawList();
  if (models.models.empty()) {
    FontScope font(FontFace::Sans, 15.0f);
    const std::string hint = drawable_text("Drop a .glb here, or click “Open…”");
    const ImVec2 size = ImGui::CalcTextSize(hint.c_str());
    // Centres the hint and rounds to whole pixels, which keeps the letters sharp: an area from 0
    // to 801 and a text of 200 give 300.5, drawn at 301.
    draw->AddText(ImVec2(std::round((r.min.x + r.max.x - size.x) / 2), std::round((r.min.y + r.max.y - size.y) / 2)),
                  ImGui::GetColorU32(rgb(86, 93, 107)), hint.c_str());
    return;
  }
  PanelRect viewer = r;
  switch (models.view_mode) {
    // The UV map takes the whole area, and the lighting panel is left out because there is no
    // viewer to light.
    case 1: models_uv_slot(app, host, r); return;
    case 2: {
      const SplitColumns columns = split_columns(r.min.x, r.max.x);
      // Only the right edge moves, so the viewer and its lighting panel share the narrowed
      // rectangle, while the UV map starts past the divider.
      viewer.max.x = columns.viewer_right;
      models_viewer_slot(app, viewer);
      lighting_overlay(models.viewer, viewer);
      draw->AddLine(ImVec2(columns.divider_x, r.min.y), ImVec2(columns.divider_x, r.max.y),
                    ImGui::GetColorU32(rgb(42, 44, 51)), 1);
      models_uv_slot(app, host, PanelRect{ImVec2(columns.uv_left, r.min.y), r.max});
      return;
    }
    // Takes mode 0 and any number without a case of its own, so an unexpected mode still shows the
    // viewer.
    default: models_viewer_slot(app, viewer); lighting_overlay(models.viewer, viewer);
  }
}

// While another export state is set, the press is dropped and that state is left alone.
void request_models_export_all(ModelsWorkspace& models) {
  if (std::holds_alternative<model_export::Idle>(models.export_state)) models.export_state = model_export::ExportAll{};
}
void request_models_bundle(ModelsWorkspace& models, std::uint64_t id, core::MessageLog& log) {
  // Both tests come before the log line, so the message appears only for a request that is really
  // stored.
  if (!find_model(models, id) || !std::holds_alternative<model_export::Idle>(models.export_state)) return;
  log.push(core::LogLevel::Info, "Saving as a scene bundle…");
  models.export_state = model_export::Bundle{id};
}

void models_top_bar(ModelsWorkspace& models, core::MessageLog& log, RowFlow& flow) {
  const bool any = !models.models.empty();
  const bool idle = std::holds_alternative<model_export::Idle>(models.export_state);
  // Export all needs at least one model with an optimized result, while the bundle button needs
  // only a selection.
  const bool optimized = std::any_of(models.models.begin(), models.models.end(),
                                     [](const ModelEntry& m) { return m.optimized.has_value(); });
  const std::string export_all = drawable_text("Export all…");
  const std::string bundle = drawable_text("Save as bundle…");
  ImGui::BeginDisabled(!(optimized && idle));
  flow.place(RowFlow::button_width(export_all.c_str()));
  if (ImGui::Button(export_all.c_str())) request_models_export_all(models);
  ImGui::EndDisabled();
  ImGui::BeginDisabled(!(models.selected && idle));
  flow.place(RowFlow::button_width(bundle.c_str()));
  // The selection is tested again next to the dereference, so reading the id doesn't depend on the
  // button's disabled state.
  if (ImGui::Button(bundle.c_str()) && models.selected) request_models_bundle(models, *models.selected, log);
  ImGui::EndDisabled();
  hover_text("Save the selected model as a Blender Palvane scene bundle — QESH mesh, ZORB textures, scene.json");
  flow.separator();
  models_view_mode_buttons(any, models.view_mode, &flow);
  flow.separator();
  // Off in the UV view, where no viewer is drawn. The mode buttons come first, so a switch made in
  // this frame already counts here.
  models_view_options(any && models.view_mode != 1, models.viewer, &flow, visible_reach(models));
  ImGui::BeginDisabled(!any);
  flow.place(RowFlow::label_width("Debug grey") + ImGui::GetFrameHeight() + ImGui::GetStyle().ItemInnerSpacing.x);
  bool grey = models.viewer.grey != 0;
  // The flag is kept as a number: anything but 0 reads as ticked, and a click writes 1 or 0.
  if (ImGui::Checkbox("Debug grey", &grey)) models.viewer.grey = grey ? 1 : 0;
  ImGui::EndDisabled();
  if (models_badge_busy(models)) optimizing_badge(flow);
  else optimizing_badge_room(flow);
  if (!any) {
    FontScope font(FontFace::Sans, 12.0f);
    flow.place(ImGui::CalcTextSize("No models").x);
    ImGui::AlignTextToFramePadding();
    ImGui::PushStyleColor(ImGuiCol_Text, rgb(154, 160, 171));
    ImGui::TextUnformatted("No models");
    ImGui::PopStyleColor();
  }
}

void models_compare_strip(App& app) {
  begin_top_panel("##models_top", 20, rgb(22, 24, 29), ImVec2(14, 8));
  models_totals_strip(app.models, app.images);
  end_top_panel();
}

// The order decides what a click reaches. The settings are drawn before the inspector, so a model
// selected there shows its settings from the next frame, while the central view, drawn later,
// follows at once.
void models_workspace_ui(App& app, Host& host) {
  ModelsWorkspace& models = app.models;
  models_uv_key_frame(app);
  const SidePanelLayout layout = side_panels("##models", work_area(app.console.height));
  begin_side_panel("##models_settings", layout.left, ImVec2(8, 8));
  models_settings_host(models);
  end_side_panel();
  begin_side_panel("##models_inspector", layout.right, ImVec2(8, 8));
  // May switch app.workspace to the image tab; the rest of this frame is still drawn as the Models
  // screen.
  models_inspector(models, host, app.images, app.workspace, app.openers.image_tab);
  end_side_panel();
  begin_panel("##models_centre", layout.centre, ImVec2(0, 0),
              ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
  // Painted before the view, as later drawing in the same window goes on top of it.
  ImGui::GetWindowDrawList()->AddRectFilled(layout.centre.min, layout.centre.max, ImGui::GetColorU32(rgb(20, 22, 27)));
  models_central_view(app, host, layout.centre);
  end_panel();
  side_panel_splitters("##models", layout);
  // A pack or split the combine panel asked for runs once the frame's panels are drawn.
  run_pending_pack(models, app.images, app.image_codecs(), app.log);
}

}  // namespace vantolin::ui
