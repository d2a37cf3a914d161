// The Models combine panel: its rows read the workspace and store a pack or split request.
#include "vantolin-ui/models/ui/model_combine.h"

#include <imgui.h>

#include <string>

#include "vantolin-ui/models/pack.h"
#include "vantolin-ui/panels/rows.h"
#include "vantolin-ui/widgets/row_flow.h"
#include "vantolin-ui/widgets/fitted_text.h"

namespace vantolin::ui {

namespace {

// Draws a Pack or Split switch and, below it, the options of the chosen side. The options are
// edited in place in models.pack_settings, so they last from frame to frame and each side keeps
// its own when the other is shown. The buttons do no combining: they store a request with model
// ids in models.pack_request, to be run after drawing. Both sides draw their leave-out flags
// through leave_out_row.
void one_line(const std::string& text) { ImGui::TextWrapped("%s", text.c_str()); }

// Asks about the item drawn last, so the call has to follow its widget directly. The "%s" keeps a
// percent sign in the text from being read as a format.
void hover(const char* text) {
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", text);
}

// A row flowing from the current position to the region's right end.
RowFlow panel_row() { return RowFlow(ImGui::GetCursorScreenPos().x + ImGui::GetContentRegionAvail().x); }

// The width of a checkbox or radio button with this label.
float boxed_width(const char* label) {
  // The box is a square as high as a frame: height 20, inner spacing 4 and a label of 60 make 84.
  return ImGui::GetFrameHeight() + ImGui::GetStyle().ItemInnerSpacing.x + RowFlow::label_width(label);
}

// The list of parts only decides which line of text is shown; the options and the button follow
// whether it has several parts, one or an error.
void split_side(ModelsWorkspace& models) {
  const ModelEntry* model = models.selected ? find_model(models, *models.selected) : nullptr;
  if (!model) {
    one_line("Select a model to split.");
    return;
  }
  core::Result<std::vector<std::string>> parts = list_model_parts(models, model->id);
  if (!parts) {
    ImGui::PushStyleColor(ImGuiCol_Text, IM_COL32(216, 166, 87, 255));
    one_line(parts.error());
    ImGui::PopStyleColor();
  } else if (parts->size() <= 1) {
    one_line(model->name + " has one part: nothing to split.");
  } else {
    std::string names;
    // The comma goes before each name but the first, giving "body, wheel" with none at the end.
    for (const std::string& part : *parts) names += (names.empty() ? "" : ", ") + part;
    one_line(model->name + ": " + std::to_string(parts->size()) + " parts — " + names);
  }
  core::SplitOptions& split = models.pack_settings.split;
  ImGui::Checkbox("Reset transform", &split.reset_transform);
  hover("Each part at the origin, unturned and unscaled; off, each stands where it stood.");
  leave_out_row(split.drop_cameras, split.drop_lights, split.drop_animations);
  const std::uint64_t id = model->id;
  // Holds the id and not the pointer, so the request doesn't rely on the model staying at the same
  // address until it runs.
  if (ImGui::Button(("Split " + model->name).c_str(), ImVec2(-1, 22))) models.pack_request = pack_request::Split{id};
}

// The settings keep the models left out, not those taken in, so a model that was just loaded
// starts out ticked.
void pack_side(ModelsWorkspace& models) {
  CombineSettings& settings = models.pack_settings;
  one_line("Combines models into one .glb, each a root node named after its file — as export writes them.");
  for (const ModelEntry& model : models.models) {
    bool ticked = !settings.excluded.count(model.id);
    // Two models may have the same file name, so the model's id keeps their checkboxes apart.
    ImGui::PushID(std::to_string(model.id).c_str());
    // The box works on a local flag, and the set is touched only in the frame in which the flag
    // flips.
    if (wrapping_checkbox(model.name.c_str(), ticked)) {
      if (ticked) settings.excluded.erase(model.id);
      else settings.excluded.insert(model.id);
    }
    ImGui::PopID();
  }
  core::CombineOptions& combine = settings.combine;
  RowFlow place = panel_row();
  place.place(RowFlow::label_width("Place"));
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted("Place");
  place.place(boxed_width("side by side"));
  if (ImGui::RadioButton("side by side", combine.placement == core::Placement::Row))
    combine.placement = core::Placement::Row;
  place.place(boxed_width("at the origin"));
  if (ImGui::RadioButton("at the origin", combine.placement == core::Placement::Origin))
    combine.placement = core::Placement::Origin;
  wrapping_checkbox("One material where they are the same", combine.merge_materials);
  hover("Materials equal but for their names — the same material in two files — become one.");
  // This flow is kept past the checkbox so that the atlas size can be placed after it on the same
  // row.
  RowFlow single = panel_row();
  single.place(boxed_width("Single material"));
  ImGui::Checkbox("Single material", &settings.single_material);
  hover(
      "Every material made one: their textures packed into atlases with their factors baked in, the UVs moved into "
      "each one's region.");
  if (settings.single_material) {
    single.place(110);
    // Made from the stored number, so a size that isn't among the four choices is still shown.
    const std::string closed = "atlas ≤ " + std::to_string(settings.atlas.atlas_size);
    if (fitted_combo("##atlas", closed, 110)) {
      for (std::uint32_t size : {1024u, 2048u, 4096u, 8192u})
        if (ImGui::Selectable(std::to_string(size).c_str(), settings.atlas.atlas_size == size))
          settings.atlas.atlas_size = size;
      ImGui::EndCombo();
    }
  }
  leave_out_row(combine.drop_cameras, combine.drop_lights, combine.drop_animations);
  // Asked for after the tick boxes, so the button's count and name go by the settings as this
  // frame left them.
  std::vector<std::uint64_t> ids = pack_ids(models);
  const std::string name = pack_name_for(models, ids);
  const std::string label = "Pack " + std::to_string(ids.size()) + " into " + name;
  // With no ids the button is disabled, so an empty pack can't be requested.
  ImGui::BeginDisabled(ids.empty());
  // The ids are moved into the request, so nothing after this may read them; the label was built
  // from their count beforehand.
  if (ImGui::Button(label.c_str(), ImVec2(-1, 22))) models.pack_request = pack_request::Pack{std::move(ids), name};
  ImGui::EndDisabled();
}

}  // namespace

// Writes straight into the caller's flags. Each place call takes the width of the item that comes
// next, so the two have to stay in pairs.
void leave_out_row(bool& cameras, bool& lights, bool& animations) {
  ImGui::PushID("leave out");
  RowFlow row = panel_row();
  row.place(RowFlow::label_width("Leave out"));
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted("Leave out");
  row.place(boxed_width("cameras"));
  ImGui::Checkbox("cameras", &cameras);
  row.place(boxed_width("lights"));
  ImGui::Checkbox("lights", &lights);
  row.place(boxed_width("animations"));
  ImGui::Checkbox("animations", &animations);
  ImGui::PopID();
}

void combine_panel(ModelsWorkspace& models) {
  ImGui::PushID("combine");
  ImGui::Separator();
  section_heading("Combine models");
  CombineSettings& settings = models.pack_settings;
  // The mode is set before it is tested below, so a click swaps the side within the same frame.
  if (ImGui::RadioButton("Pack", settings.mode == CombineMode::Pack)) settings.mode = CombineMode::Pack;
  ImGui::SameLine();
  if (ImGui::RadioButton("Split", settings.mode == CombineMode::Split)) settings.mode = CombineMode::Split;
  if (settings.mode == CombineMode::Split) split_side(models);
  else pack_side(models);
  ImGui::PopID();
}

}  // namespace vantolin::ui
