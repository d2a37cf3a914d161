// Drawing the material value rows and applying their changes.
#include "vantolin-ui/models/ui/material_panel.h"

#include <array>
#include <imgui.h>

#include "vantolin-ui/images/ui/inspector/sections.h"
#include "vantolin-ui/models/material_values.h"
#include "vantolin-ui/panels/rows.h"
#include "vantolin-ui/widgets/row_flow.h"
#include "vantolin-ui/widgets/fitted_text.h"

namespace vantolin::ui {

namespace {

// Draws one collapsing header per material of the selected model and gathers the edits made under
// them. material_values_section takes the rows as copies, hands each open one a working copy of
// its factors, and lets the grid's value rows and buttons write into that copy. A copy that ends
// up different from its row becomes an entry in one list of changes, which Copy to all also adds
// to. The list goes to set_material_values after the last row is drawn, so the workspace stays as
// it was while the grids read it.
const ImVec4 kNoteColour{86 / 255.0f, 93 / 255.0f, 107 / 255.0f, 1.0f};
// A word's position here is cast to and from core::MaterialAlphaMode, so the order has to match
// the enumerators' numbers.
constexpr std::array<const char*, 3> kAlphaWords{"OPAQUE", "MASK", "BLEND"};
// Room for "0.000" in the body font.
constexpr float kNumberWidth = 52;

// Joins the parts with dashes: "alpha-mode" for model 7, material 2 gives "alpha-mode-7-2", so the
// same control under two materials gets two ids.
std::string scoped_id(const char* what, std::uint64_t model_id, std::size_t index) {
  return std::string(what) + "-" + std::to_string(model_id) + "-" + std::to_string(index);
}

// Leaves the cursor in column 1, so whatever the caller draws next becomes the value cell. It
// needs an open table.
void label_cell(const char* label) {
  ImGui::TableNextRow();
  ImGui::TableSetColumnIndex(0);
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted(label);
  ImGui::TableSetColumnIndex(1);
}

// The screen x where the current cell ends.
float cell_right() { return ImGui::GetCursorScreenPos().x + ImGui::GetContentRegionAvail().x; }

// A drag moves the value by 0.005 a pixel, so 200 pixels cross the whole range. The two ifs after
// it hold the range on each draw, touched or not: 1.2 becomes 1.
bool number(const char* id, double& value) {
  static constexpr double kMin = 0, kMax = 1;
  ImGui::SetNextItemWidth(kNumberWidth);
  const bool changed =
      ImGui::DragScalar(id, ImGuiDataType_Double, &value, 0.005f, &kMin, &kMax, "%.3f", ImGuiSliderFlags_AlwaysClamp);
  if (value < 0) value = 0;
  if (value > 1) value = 1;
  return changed;
}

// Returns nothing, because the section finds edits by comparing the working copy with its row. The
// width of -1 stretches the slider to the cell's right edge.
void slider(const char* id, double& value) {
  static constexpr double kMin = 0, kMax = 1;
  ImGui::SetNextItemWidth(-1);
  ImGui::SliderScalar(id, ImGuiDataType_Double, &value, &kMin, &kMax, "%.3f", ImGuiSliderFlags_AlwaysClamp);
}

}  // namespace

bool same_factors(const core::MaterialFactors& a, const core::MaterialFactors& b) { return a == b; }

// The index is both the position in materials and the key in material_values, so it must be
// carried along with the row.
std::vector<MaterialRow> material_rows(const ModelEntry& model) {
  std::vector<MaterialRow> rows;
  for (std::size_t i = 0; i < model.materials.size(); ++i) {
    const core::MaterialInfo& info = model.materials[i];
    const auto edit = model.material_values.find(i);
    const bool edited = edit != model.material_values.end();
    // An edit stands in for the whole set of factors, not field by field; the name still comes
    // from the file.
    rows.push_back({info.name, edited ? edit->second : info.factors, i, edited});
  }
  return rows;
}

void material_value_rows(core::MaterialFactors& values, std::uint64_t model_id, std::size_t index) {
  label_cell("Base colour");
  auto& c = values.base_color;
  // The swatch shows the colour premultiplied by its alpha, as it blends.
  std::array<float, 4> swatch{float(c[0] * c[3]), float(c[1] * c[3]), float(c[2] * c[3]), float(c[3])};
  // Where the column is too narrow for the swatch and all four numbers, the numbers go on under
  // the swatch, as many a line as fit.
  const float right = cell_right();
  // Measured before the swatch moves the cursor. With a frame height of 20 and a spacing of 8 the
  // row needs 20 + 4 * 60 = 260 pixels.
  const bool one_line = ImGui::GetFrameHeight() + 4 * (ImGui::GetStyle().ItemSpacing.x + kNumberWidth) <=
                        right - ImGui::GetCursorScreenPos().x;
  const bool swatch_changed =
      ImGui::ColorEdit4("##swatch", swatch.data(),
                        ImGuiColorEditFlags_NoInputs | ImGuiColorEditFlags_AlphaBar | ImGuiColorEditFlags_AlphaPreview |
                            ImGuiColorEditFlags_Float | ImGuiColorEditFlags_NoLabel);
  RowFlow base(right);
  for (int k = 0; k < 4; ++k) {
    if (one_line) ImGui::SameLine();
    else base.place(kNumberWidth);
    // The four fields share the label "##base", so the pushed number is what tells them apart.
    ImGui::PushID(k);
    number("##base", c[k]);
    ImGui::PopID();
  }
  // Turns the premultiplied swatch back into a plain colour: 0.8 at alpha 0.5 is shown as 0.4, and
  // 0.4 / 0.5 gives 0.8 again. This runs only on a change, since the trip through float would
  // otherwise shift the doubles and count as an edit. Alpha 0 can't be divided by, so the swatch's
  // colour is taken as it is.
  if (swatch_changed) {
    const double alpha = swatch[3];
    c[3] = alpha;
    for (int k = 0; k < 3; ++k) c[k] = alpha != 0 ? swatch[k] / alpha : swatch[k];
  }
  label_cell("Metallic");
  slider("##metallic", values.metallic);
  label_cell("Roughness");
  slider("##roughness", values.roughness);
  label_cell("Emissive");
  RowFlow emissive(cell_right());
  for (int k = 0; k < 3; ++k) {
    emissive.place(kNumberWidth);
    ImGui::PushID(k);
    number("##emissive", values.emissive[k]);
    ImGui::PopID();
  }
  label_cell("Alpha");
  const auto mode = static_cast<std::size_t>(values.alpha_mode);
  // A mode number past the three words shows the first word, and then no entry in the list is
  // marked as current.
  if (fitted_combo(("##" + scoped_id("alpha-mode", model_id, index)).c_str(),
                   kAlphaWords[mode < kAlphaWords.size() ? mode : 0], ImGui::GetContentRegionAvail().x - 1)) {
    for (std::size_t k = 0; k < kAlphaWords.size(); ++k)
      if (ImGui::Selectable(kAlphaWords[k], k == mode)) values.alpha_mode = static_cast<core::MaterialAlphaMode>(k);
    ImGui::EndCombo();
  }
  // Tested after the combo, so the row appears in the same frame in which MASK is picked.
  if (values.alpha_mode == core::MaterialAlphaMode::Mask) {
    label_cell("Cutoff");
    slider("##cutoff", values.alpha_cutoff);
  }
  label_cell("Double-sided");
  ImGui::Checkbox("##double-sided", &values.double_sided);
}

// Revert writes the file's factors into the working copy, not into the model; the section's
// comparison then records it like any other edit.
void material_value_buttons(bool edited, const ModelsWorkspace& models, std::size_t index,
                            core::MaterialFactors& working, const std::vector<MaterialRow>& rows,
                            MaterialChanges& changes) {
  ImGui::BeginDisabled(!edited);
  if (ImGui::Button("Revert") && models.selected) {
    if (const ModelEntry* model = find_model(models, *models.selected); model && index < model->materials.size())
      working = model->materials[index].factors;
  }
  ImGui::EndDisabled();
  inspector::hover_text("Back to the file's values.");
  if (rows.size() > 1) {
    ImGui::SameLine();
    if (ImGui::Button("Copy to all")) {
      // The row itself is left out because the section's comparison covers it. With three
      // materials, a press under material 0 adds changes for 1 and 2.
      for (const MaterialRow& row : rows)
        if (row.index != index) changes.emplace_back(row.index, working);
    }
    inspector::hover_text("Give every material of this model these values — for parts that will share one material.");
  }
}

void material_values_grid(std::uint64_t model_id, std::size_t index, core::MaterialFactors& working, bool edited,
                          const ModelsWorkspace& models, const std::vector<MaterialRow>& rows,
                          MaterialChanges& changes) {
  // Covers the buttons as well as the table, so the Revert buttons of two open materials don't
  // share an id.
  ImGui::PushID(scoped_id("material-grid", model_id, index).c_str());
  if (ImGui::BeginTable("grid", 2)) {
    ImGui::TableSetupColumn("label", ImGuiTableColumnFlags_WidthFixed, 96);
    ImGui::TableSetupColumn("value", ImGuiTableColumnFlags_WidthStretch);
    material_value_rows(working, model_id, index);
    ImGui::EndTable();
  }
  material_value_buttons(edited, models, index, working, rows, changes);
  ImGui::PopID();
}

void material_values_section(ModelsWorkspace& models) {
  const ModelEntry* model = models.selected ? find_model(models, *models.selected) : nullptr;
  if (!model || model->materials.empty()) return;
  const std::uint64_t model_id = model->id;
  const std::vector<MaterialRow> rows = material_rows(*model);
  section_heading("Material values");
  MaterialChanges changes;
  for (const MaterialRow& row : rows) {
    // ImGui takes the id from "###" onwards, so a header keeps its open state when " (edited)"
    // joins or leaves its title.
    const std::string title =
        (row.edited ? row.name + " (edited)" : row.name) + "###" + scoped_id("material-values", model_id, row.index);
    // One or two materials start open, three or more start closed; after that first time the
    // user's own choice stands.
    ImGui::SetNextItemOpen(rows.size() < 3, ImGuiCond_Once);
    core::MaterialFactors working = row.values;
    if (ImGui::CollapsingHeader(title.c_str()))
      material_values_grid(model_id, row.index, working, row.edited, models, rows, changes);
    if (!same_factors(working, row.values)) changes.emplace_back(row.index, working);
  }
  ImGui::PushStyleColor(ImGuiCol_Text, kNoteColour);
  ImGui::TextWrapped(
      "Written into the .glb's materials on export; Before stays the file. Linear values, as glTF "
      "stores them.");
  ImGui::PopStyleColor();
  for (const auto& [index, values] : changes) set_material_values(models, model_id, index, values);
}

}  // namespace vantolin::ui
