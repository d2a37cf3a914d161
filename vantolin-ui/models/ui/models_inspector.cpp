// The Models inspector; the rows only report, the changes are made after each section.
#include "vantolin-ui/models/ui/models_inspector.h"

#include <algorithm>

#include <imgui.h>

#include "vantolin-ui/records/workspace_seam.h"
#include "vantolin-ui/images/workspace.h"
#include "vantolin-ui/models/screen_rules.h"
#include "vantolin-ui/models/ui/material_panel.h"
#include "vantolin-ui/models/ui/model_combine.h"
#include "vantolin-ui/models/ui/models_settings_panel.h"
#include "vantolin-ui/panels/rows.h"
#include "vantolin-ui/host/dialog.h"
#include "vantolin-ui/host/host.h"
#include "vantolin-ui/text/number_texts.h"
#include "vantolin-ui/widgets/drawn_text.h"
#include "vantolin-ui/widgets/fitted_text.h"
#include "vantolin-ui/widgets/fonts.h"

namespace vantolin::ui {

namespace {

// Draws the inspector from top to bottom: import, model list, texture slots, material values, the
// combine panel and the model's textures. The row functions take their models and textures as
// const and report clicks through return values and out parameters, which are acted on after the
// loop that drew them. The selected model's pointer is fetched after the list's changes are
// applied, and again after the sections that may change the workspace. Models refer to images by
// id, and an id with no open image behind it counts as no image.
ImVec4 rgb(int r, int g, int b) { return ImVec4(r / 255.0f, g / 255.0f, b / 255.0f, 1.0f); }
const ImVec4 kNote = rgb(86, 93, 107);

// A wrap position of 0 breaks lines at the right edge of the content region. The string from
// drawable_text lives until the end of its statement, which is as long as ImGui needs it.
void small_text(std::string_view text, ImVec4 colour, float size = 11.0f) {
  FontScope font(FontFace::Sans, size);
  ImGui::PushStyleColor(ImGuiCol_Text, colour);
  ImGui::PushTextWrapPos(0);
  ImGui::TextUnformatted(drawable_text(text).c_str());
  ImGui::PopTextWrapPos();
  ImGui::PopStyleColor();
}

// The result points into the entries, so it holds only while that list isn't changed. Null means
// no entry has this id.
const ImageEntry* image_by_id(const ImagesWorkspace& images, std::uint64_t id) {
  for (const ImageEntry& entry : images.entries)
    if (entry.id == id) return &entry;
  return nullptr;
}

// Model 7 has its group under the key "model:7". A model without a group counts as unchanged.
bool group_is_changed(const ImagesWorkspace& images, std::uint64_t model_id) {
  const auto group = images.groups.find("model:" + std::to_string(model_id));
  return group != images.groups.end() && group->second.changed;
}

// A framed block: the frame is drawn behind what was laid out inside it.
template <class Body>
auto framed(ImVec2 padding, ImVec4 fill, ImVec4 border, Body&& body) {
  // The frame's height is known only once the body has been laid out, so the body is drawn into
  // channel 1 and the frame into channel 0 afterwards. The merge then puts channel 0 underneath.
  ImDrawList* draw = ImGui::GetWindowDrawList();
  draw->ChannelsSplit(2);
  draw->ChannelsSetCurrent(1);
  const ImVec2 start = ImGui::GetCursorScreenPos();
  ImGui::SetCursorScreenPos(ImVec2(start.x + padding.x, start.y + padding.y));
  ImGui::BeginGroup();
  // The cursor already stands one padding in from the left, so taking another off the width leaves
  // the same margin on the right.
  ImGui::PushItemWidth(ImGui::GetContentRegionAvail().x - padding.x);
  // The body's result is passed on to the caller, so a body has to return a value.
  auto result = body();
  ImGui::PopItemWidth();
  ImGui::EndGroup();
  // The free width is counted from where the cursor stands now, so its offset from the start is
  // added back. With start 100, cursor 106 and 194 free, the right edge is 300.
  const ImVec2 end(start.x + ImGui::GetContentRegionAvail().x + (ImGui::GetCursorScreenPos().x - start.x),
                   ImGui::GetItemRectMax().y + padding.y);
  draw->ChannelsSetCurrent(0);
  // A colour with alpha 0 draws nothing, which is how unselected model rows go without a frame.
  if (fill.w > 0) draw->AddRectFilled(start, end, ImGui::GetColorU32(fill), 4);
  if (border.w > 0) draw->AddRect(start, end, ImGui::GetColorU32(border), 4);
  draw->ChannelsMerge();
  // Lays one empty item over the whole block. It becomes ImGui's last item, so callers can ask for
  // its rectangle or hover right after this returns, and the layout goes on below the frame.
  ImGui::SetCursorScreenPos(start);
  ImGui::Dummy(ImVec2(end.x - start.x, end.y - start.y));
  return result;
}

}  // namespace

// Textures without an open image are passed over, and the second loop skips ids already listed.
// Textures on images 3 and 5, with 1, 3 and 5 open, give 3, 5, 1.
std::vector<std::pair<std::uint64_t, std::string>> slot_image_choices(const ModelEntry& model,
                                                                      const ImagesWorkspace& images) {
  std::vector<std::pair<std::uint64_t, std::string>> choices;
  for (const ModelTexture& texture : model.textures)
    if (texture.image_id)
      if (const ImageEntry* entry = image_by_id(images, *texture.image_id))
        choices.emplace_back(entry->id, entry->name);
  for (const ImageEntry& entry : images.entries)
    if (std::none_of(choices.begin(), choices.end(), [&](const auto& c) { return c.first == entry.id; }))
      choices.emplace_back(entry.id, entry.name);
  return choices;
}

// The order of the tests matters: a texture's own status comes before everything, and painted with
// changed has to come before painted alone. Only the locked line is not strong.
std::pair<std::string, bool> texture_status_text(const ModelTexture& texture, const ImagesWorkspace& images,
                                                 bool changed) {
  if (texture.status) return {"locked — " + *texture.status, false};
  const ImageEntry* entry = texture.image_id ? image_by_id(images, *texture.image_id) : nullptr;
  const bool painted = entry && entry->painted_bytes;
  if (painted && changed) return {"painted in the UV editor and changed — re-encoded on export", true};
  if (painted) return {"painted in the UV editor — written back as PNG", true};
  if (changed) return {"changed — re-encoded on export", true};
  return {"unchanged — written back as it is", true};
}

// The checkbox works on a copy, and both it and the remove button only report. The flag "controls"
// notes whether the mouse is over either one, so using them doesn't also select the row.
bool model_list_row(const ModelEntry& model, VisibilityChanges& visibility, std::optional<std::uint64_t>& remove) {
  ImGui::PushID(static_cast<int>(model.id));
  bool visible = model.visible;
  if (ImGui::Checkbox("##visible", &visible)) visibility.emplace_back(model.id, visible);
  bool controls = ImGui::IsItemHovered();
  if (controls) ImGui::SetTooltip("%s", model.visible ? "Visible" : "Hidden");
  ImGui::SameLine();
  ImGui::BeginGroup();
  model_summary_label(model);
  ImGui::EndGroup();
  // Against the frame's inner edge, its margin of 6 inside the panel's.
  align_right(ImGui::CalcTextSize("×").x + ImGui::GetStyle().FramePadding.x * 2 + 6);
  if (ImGui::SmallButton("×##remove")) remove = model.id;
  if (ImGui::IsItemHovered()) {
    controls = true;
    ImGui::SetTooltip("Remove");
  }
  ImGui::PopID();
  // True for a release anywhere in the window outside this row's controls; models_inspector
  // narrows it to the row's own rectangle.
  return !controls && ImGui::IsWindowHovered() && ImGui::IsMouseReleased(ImGuiMouseButton_Left);
}

// Returns the image id only in the frame in which the button is pressed. A texture with a status,
// or without an image, gets no button.
std::optional<std::uint64_t> texture_entry(const ModelTexture& texture, const ImagesWorkspace& images, bool changed) {
  {
    // The braces end the font scope, so the lines below choose their own size.
    FontScope font(FontFace::Sans, 12.0f);
    draw_text(texture.file_name);
  }
  const std::string uses = texture.users_text.empty() ? "not used by any material" : texture.users_text;
  small_text(uses + " · " + format_size_or_dash(texture.embedded_size), rgb(122, 130, 150));
  const auto [status, strong] = texture_status_text(texture, images, changed);
  if (strong) {
    FontScope bold(FontFace::Bold, 11.0f);
    ImGui::PushStyleColor(ImGuiCol_Text, rgb(156, 163, 175));
    draw_text(status);
    ImGui::PopStyleColor();
  } else {
    small_text(status, ImGui::GetStyle().Colors[ImGuiCol_TextDisabled]);
  }
  if (!texture.status && texture.image_id) {
    ImGui::PushID(static_cast<int>(*texture.image_id));
    const bool pressed = ImGui::Button("Edit in Images");
    // Popped before the early return, so that a press doesn't leave the id stack one deeper.
    ImGui::PopID();
    if (pressed) return texture.image_id;
  }
  return std::nullopt;
}

// Two kinds of empty have to be kept apart: no result means nothing was picked in this frame,
// while a SlotChoice without an image means the model's own texture was picked.
std::optional<SlotChoice> texture_slot_rows(const std::vector<SlotRow>& rows,
                                            const std::vector<std::pair<std::uint64_t, std::string>>& choices,
                                            std::uint64_t model_id) {
  std::optional<SlotChoice> picked;
  ImGui::PushID(static_cast<int>(model_id));
  if (!ImGui::BeginTable("##slots", 2)) {
    // EndTable belongs only to a table that did begin, so this way out pops the id and nothing
    // more.
    ImGui::PopID();
    return picked;
  }
  for (const SlotRow& row : rows) {
    ImGui::PushID(row.name.c_str());
    ImGui::TableNextColumn();
    ImGui::AlignTextToFramePadding();
    draw_text(row.label);
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", drawable_text(row.label).c_str());
    ImGui::TableNextColumn();
    // The text stays like this when the slot has no image, and also when its image isn't among the
    // choices.
    std::string closed = "Model’s own";
    for (const auto& [id, name] : choices)
      if (row.image == id) closed = name;
    // An image's file name is cut in its middle, keeping its extension.
    if (fitted_combo("##slot", closed, std::max(ImGui::GetContentRegionAvail().x, 1.0f), CutAt::Middle)) {
      if (ImGui::Selectable(drawable_text("Model’s own").c_str(), !row.image)) picked = SlotChoice{row.name, {}};
      for (const auto& [id, name] : choices) {
        // Images may share a name, so the entries are told apart by image id.
        ImGui::PushID(static_cast<int>(id));
        if (ImGui::Selectable(drawable_text(name).c_str(), row.image == id)) picked = SlotChoice{row.name, id};
        ImGui::PopID();
      }
      ImGui::EndCombo();
    }
    ImGui::PopID();
  }
  ImGui::EndTable();
  ImGui::PopID();
  return picked;
}

// Works with ids and looks the models up again, so a report about a model that is gone changes
// nothing in the visibility step. A removal and a click in the same frame count as the removal
// alone.
void apply_model_rows(ModelsWorkspace& models, const VisibilityChanges& visibility, std::optional<std::uint64_t> remove,
                      std::optional<std::uint64_t> clicked, ImagesWorkspace& images) {
  for (const auto& [id, flag] : visibility)
    if (ModelEntry* model = find_model(models, id)) model->visible = flag;
  if (remove) {
    remove_model(models, *remove, images);
  } else if (clicked) {
    // A click on a model that can't be found clears the selection.
    models.selected = find_model(models, *clicked) ? clicked : std::nullopt;
  }
}

// The pack and split controls land with their own state; until then nothing is drawn here.
void models_combine_panel_slot(ModelsWorkspace& models) { combine_panel(models); }

void models_inspector(ModelsWorkspace& models, Host& host, ImagesWorkspace& images, Workspace& current,
                      Workspace images_tab) {
  section_heading("Meshes");
  if (ImGui::Button(drawable_text("Import mesh…").c_str(), ImVec2(ImGui::GetContentRegionAvail().x, 22))) {
    // The same new number goes to the dialog and to pending_import, so an answer can be matched to
    // its request. Another press replaces the number that is waited for.
    models.next_request_id += 1;
    models.pending_import = models.next_request_id;
    host.show_dialog(dialog::PickFiles{"Import mesh", {FileFilter{"glTF binary", {"glb"}}}, models.next_request_id});
  }
  if (models.models.empty()) draw_text("No meshes loaded.");

  VisibilityChanges visibility;
  std::optional<std::uint64_t> remove;
  std::optional<std::uint64_t> clicked;
  for (const ModelEntry& model : models.models) {
    const bool selected = models.selected == model.id;
    ImGui::PushID(static_cast<int>(model.id));
    const ImVec2 top = ImGui::GetCursorScreenPos();
    const bool row_click = framed(ImVec2(6, 4), selected ? rgb(35, 40, 58) : ImVec4(0, 0, 0, 0),
                                  selected ? rgb(58, 74, 107) : ImVec4(0, 0, 0, 0),
                                  [&] { return model_list_row(model, visibility, remove); });
    // Has to be read straight after framed, while the block's covering item is still the last one.
    const ImVec2 bottom = ImGui::GetItemRectMax();
    // The row reports a release anywhere in the window, so without this test a click on one row
    // would count for the others too.
    if (row_click && ImGui::IsMouseHoveringRect(top, bottom)) clicked = model.id;
    ImGui::PopID();
  }
  // Comes before the pointer below is fetched, since a removal or a click can change which model
  // is selected and where it is stored.
  apply_model_rows(models, visibility, remove, clicked, images);

  ModelEntry* model = models.selected ? find_model(models, *models.selected) : nullptr;
  if (model && !model->before_slots.empty()) {
    const auto choices = slot_image_choices(*model, images);
    std::vector<SlotRow> rows;
    for (const PrimitiveSlot& slot : model->before_slots) {
      // A slot without an entry and a slot with an empty entry both come out as the model's own
      // texture.
      const auto it = model->slot_images.find(slot.name);
      rows.push_back({slot.name, slot.label, it == model->slot_images.end() ? std::nullopt : it->second});
    }
    ImGui::Separator();
    small_text("Materials · " + model->name, kAccentColour);
    const std::optional<SlotChoice> choice = texture_slot_rows(rows, choices, model->id);
    small_text(
        "A slot shows its base colour from the image chosen here — this model’s own textures, or any image "
        "open in Images. An image from Images is the slot’s from then on: the UV editor shows it, AO bakes "
        "onto it, and export writes it into the .glb.",
        kNote);
    // Picking the model's own texture stores an empty value and keeps the key, which the lookup
    // above reads the same way.
    if (choice) model->slot_images[choice->name] = choice->image;
  }
  if (model && !model->materials.empty()) {
    ImGui::Separator();
    material_values_section(models);
  }
  models_combine_panel_slot(models);
  small_text("Drop .glb parts anywhere — they composite in shared space.", kNote);

  // Fetched again because the material and combine sections were given the workspace to change.
  model = models.selected ? find_model(models, *models.selected) : nullptr;
  section_heading(model ? "Textures · " + model->name : std::string("Textures"));
  if (!model) {
    draw_text("Select a mesh to see its textures.");
    return;
  }
  if (model->textures.empty()) {
    draw_text("No textures inside this .glb.");
    return;
  }
  // One flag serves all the textures below, as they share the model's settings group.
  const bool changed = group_is_changed(images, model->id);
  std::optional<std::uint64_t> edit;
  for (std::size_t i = 0; i < model->textures.size(); ++i) {
    const ModelTexture& texture = model->textures[i];
    ImGui::PushID(static_cast<int>(i));
    const ImGuiStyle& style = ImGui::GetStyle();
    const std::optional<std::uint64_t> pressed =
        framed(ImVec2(6, 6), style.Colors[ImGuiCol_FrameBg], style.Colors[ImGuiCol_Border],
               [&] { return texture_entry(texture, images, changed); });
    if (ImGui::IsItemHovered() && !texture.users_text.empty())
      ImGui::SetTooltip("%s", drawable_text(texture.users_text).c_str());
    if (pressed) edit = pressed;
    ImGui::PopID();
  }
  small_text(
      "A model’s colour textures are edited in Images, all with one set of settings, and written back into "
      "this .glb on export. Until those settings are changed, they go back exactly as they were. Data maps "
      "stay locked for now.",
      kNote);
  if (edit) {
    // Done after the loop, so the whole texture list is drawn before the selection and the tab
    // change.
    images.selection = edit;
    current = images_tab;
  }
}

}  // namespace vantolin::ui
