// The inspector's material sections and the carrying out of what their editors queued.
#include "vantolin-ui/scenes/ui/inspector_materials.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <imgui.h>
#include <imgui_stdlib.h>

#include "foundation/number_text.h"
#include "vantolin-core/model/scene/texture_edit.h"
#include "vantolin-ui/images/workspace.h"
#include "vantolin-ui/panels/rows.h"
#include "vantolin-ui/scenes/diffuse.h"
#include "vantolin-ui/scenes/materials.h"
#include "vantolin-ui/scenes/texture_sync.h"
#include "vantolin-ui/scenes/ui/inspector.h"
#include "vantolin-ui/text/number_texts.h"
#include "vantolin-ui/widgets/fonts.h"
#include "vantolin-ui/widgets/wrapped_runs.h"
#include "vantolin-ui/widgets/fitted_text.h"

namespace vantolin::ui {
namespace {

// Draws one section per material of the node and turns its widgets' input into queued requests.
// material_sections walks the slot groups, and for each draws the texture chooser and then an
// editor per material field, all reading the manifest and writing only to MaterialQueues.
// apply_material_requests then empties the queues into the scene, after drawing, so no editor sees
// a manifest that changed halfway through. Between frames the workspace keeps two things: the
// half-typed number texts, and the merge key that ties the edits of one drag together.
constexpr float kNumberWidth = 56;

constexpr const char* kDiffuseHelp =
    "The texture this material draws with. Pick an image open in Images and the 3D view follows it as you optimise "
    "it; Save Scene As writes its result as ZORB.";

void label_cell(std::string_view label, std::string_view help = {}) {
  const CellResponse cell = sized_cell(96, CellDirection::LeftToRight, [&] { weak_label(label); });
  // A string view need not end in a zero byte, so its length is passed along with the pointer.
  if (!help.empty() && cell.hovered) ImGui::SetTooltip("%.*s", static_cast<int>(help.size()), help.data());
}

void diffuse_texture_menu(const std::string& material, const std::optional<std::string>& current,
                          const std::vector<SceneTextureRow>& rows, const ScenesWorkspace& scenes,
                          const ImagesWorkspace& images, MaterialQueues& queues) {
  const auto& textures = scenes.scene->bundle.document.manifest.textures;
  ImGui::TextColored(kInspectorMuted, "This scene");
  for (const SceneTextureRow& row : rows) {
    const bool selected = current && *current == row.id;
    // The part after "##" is not shown but counts towards the id, so two textures with the same
    // label stay separate entries. The "t" here and the "i" below keep texture ids and image ids
    // from clashing.
    const std::string label = texture_display_label(textures, scenes.texture_links, images, row.id) + "##t" + row.id;
    // Clicking the texture already in use queues nothing.
    if (ImGui::Selectable(label.c_str(), selected) && !selected)
      queues.texture_choice = {material, texture_choice::Texture{row.id}};
  }
  std::vector<const ImageEntry*> others;
  for (const ImageEntry& entry : images.entries) {
    // An image that a scene texture follows is already listed above under that texture, so only
    // the remaining images are offered here.
    const bool backs_texture = std::any_of(scenes.texture_links.begin(), scenes.texture_links.end(),
                                           [&](const SceneTextureLink& link) { return link.image == entry.id; });
    if (!backs_texture) others.push_back(&entry);
  }
  if (!others.empty()) {
    ImGui::TextColored(kInspectorMuted, "Open in Images");
    for (const ImageEntry* entry : others) {
      const std::string label = entry->name + "##i" + std::to_string(entry->id);
      if (ImGui::Selectable(label.c_str(), false)) queues.texture_choice = {material, texture_choice::Image{entry->id}};
    }
  }
  ImGui::Separator();
  if (ImGui::Button("From file\xE2\x80\xA6")) queues.texture_choice = {material, texture_choice::Browse{}};
}

void diffuse_texture_row(const std::string& material, const std::optional<std::string>& current,
                         const std::vector<SceneTextureRow>& rows, const ScenesWorkspace& scenes,
                         const ImagesWorkspace& images, MaterialQueues& queues) {
  label_cell("Diffuse texture");
  ImGui::SameLine();
  // The text of the closed chooser: the current texture's label, or a "none" mark when the
  // material has no diffuse texture.
  const std::string closed = current ? texture_display_label(scenes.scene->bundle.document.manifest.textures,
                                                             scenes.texture_links, images, *current)
                                     : std::string("\xE2\x80\x94 none \xE2\x80\x94");
  const std::string id = "##diffuse" + material;
  if (fitted_combo(id.c_str(), closed, ImGui::GetContentRegionAvail().x, CutAt::Middle, 0, kDiffuseHelp)) {
    diffuse_texture_menu(material, current, rows, scenes, images, queues);
    ImGui::EndCombo();
  }
}

void number_editor(const core::MaterialField& field, double current, const std::string& material,
                   ScenesWorkspace& scenes, MaterialQueues& queues) {
  // A missing limit becomes the end of the double range. The span is then huge or infinite, so the
  // test below fails and the field gets no slider.
  const double minimum = field.min.value_or(std::numeric_limits<double>::lowest());
  const double maximum = field.max.value_or(std::numeric_limits<double>::max());
  const double step = field.step.value_or(0.01);
  const std::string key(field.key);
  // Only a span of at most 1 gets a slider beside the number: limits of 0 and 1 do, limits of 0
  // and 10 do not.
  if (maximum - minimum <= 1) {
    double value = current;
    // The number field keeps its width; the slider takes what is left of a narrow panel.
    const float room = ImGui::GetContentRegionAvail().x - kNumberWidth - ImGui::GetStyle().ItemSpacing.x;
    // With 200 points of room the slider stops at 110; with 25 it still takes 40.
    ImGui::PushItemWidth(std::clamp(room, 40.0f, 110.0f));
    const bool changed = ImGui::SliderScalar("##slider", ImGuiDataType_Double, &value, &minimum, &maximum, "");
    ImGui::PopItemWidth();
    // Queued on each frame the slider moves, and marked as merging so that a drag can become one
    // undo step.
    if (changed) queues.edits.push_back({material, key, core::MaterialValue::number(round_to_step(value, step)), true});
    if (ImGui::IsItemDeactivated()) queues.slider_drag_ended = true;
    ImGui::SameLine();
  }
  const std::pair<std::string, std::string> buffer_key{material, key};
  // Text typed so far is kept per material and field while the number is being edited; otherwise
  // the field starts from the current value.
  auto buffered = scenes.material_text_buffers.find(buffer_key);
  std::string text =
      buffered != scenes.material_text_buffers.end() ? buffered->second : core::js_number_to_string(current);
  ImGui::PushItemWidth(kNumberWidth);
  ImGui::InputText("##number", &text);
  ImGui::PopItemWidth();
  // The number is committed when the field is left, not at each keystroke, so a half-typed "0."
  // changes nothing. This test comes first because by then the item is no longer active, and the
  // buffer is dropped whether or not there was something to commit.
  if (ImGui::IsItemDeactivated()) {
    if (const std::optional<double> value = number_field_commit(text, current, minimum, maximum))
      queues.edits.push_back({material, key, core::MaterialValue::number(*value), false});
    scenes.material_text_buffers.erase(buffer_key);
  } else if (ImGui::IsItemActive()) {
    scenes.material_text_buffers[buffer_key] = text;
  } else {
    scenes.material_text_buffers.erase(buffer_key);
  }
}

// Picks the editor by the field's kind, but only if the value really holds the matching type. Any
// other pairing falls through to the last branch, which shows the value as plain text.
void material_field_editor(const core::MaterialField& field, const core::MaterialValue& value,
                           const std::string& material, ScenesWorkspace& scenes, MaterialQueues& queues) {
  // The key is a string view, so its id is pushed as a begin and end pair.
  ImGui::PushID(field.key.data(), field.key.data() + field.key.size());
  label_cell(field.label, field.help);
  ImGui::SameLine();
  const std::string key(field.key);
  const auto* rgb = std::get_if<core::Vec3>(&value.v);
  const auto* flag = std::get_if<bool>(&value.v);
  const auto* text = std::get_if<std::string>(&value.v);
  const auto* number = std::get_if<double>(&value.v);
  if (field.kind == core::MaterialFieldKind::Colour && rgb) {
    const double linear[3] = {(*rgb)[0], (*rgb)[1], (*rgb)[2]};
    float shown[3];
    // The manifest stores linear colour while the picker works in sRGB, so a linear 0.5 is shown
    // as byte 188.
    for (int i = 0; i < 3; ++i) shown[i] = srgb_byte_from_linear(linear[i]) / 255.0f;
    if (ImGui::ColorEdit3("##colour", shown, ImGuiColorEditFlags_NoAlpha | ImGuiColorEditFlags_NoInputs)) {
      double next[3];
      for (int i = 0; i < 3; ++i)
        next[i] = linear_from_srgb_byte(static_cast<std::uint8_t>(std::clamp(std::lround(shown[i] * 255), 0L, 255L)));
      queues.edits.push_back({material, key, core::MaterialValue::rgb(next[0], next[1], next[2]), true});
    }
    ImGui::SameLine();
    // Wrapped between the numbers only, never at their points.
    const std::string numbers = join_texts(fixed3_texts(linear), " ");
    const StyledRun run{numbers, app_font(FontFace::Mono, 11.5f), ImGui::GetStyle().Colors[ImGuiCol_Text]};
    draw_wrapped_runs(std::span(&run, 1), true);
  } else if (field.kind == core::MaterialFieldKind::Bool && flag) {
    bool state = *flag;
    if (ImGui::Checkbox("##check", &state))
      queues.edits.push_back({material, key, core::MaterialValue::boolean(state), false});
  } else if (field.kind == core::MaterialFieldKind::Choice && text) {
    const std::string id = "##choice" + material + key;
    std::optional<std::string> chosen;
    if (fitted_combo(id.c_str(), *text, ImGui::GetContentRegionAvail().x)) {
      for (std::string_view choice : field.choices) {
        const std::string label(choice);
        if (ImGui::Selectable(label.c_str(), label == *text)) chosen = label;
      }
      ImGui::EndCombo();
    }
    // Queued after the combo is closed, and without merging, so each pick can be undone by itself.
    if (chosen) queues.edits.push_back({material, key, core::MaterialValue::text(*chosen), false});
  } else if (field.kind == core::MaterialFieldKind::Number && number) {
    number_editor(field, *number, material, scenes, queues);
  } else {
    ImGui::TextUnformatted(value.display().c_str());
  }
  ImGui::PopID();
}

}  // namespace

bool material_sections(ScenesWorkspace& scenes, const ImagesWorkspace& images, const core::ManifestNode& node,
                       const std::vector<SceneTextureRow>& texture_rows, MaterialQueues& queues) {
  const core::SceneManifest& manifest = scenes.scene->bundle.document.manifest;
  const std::vector<SlotGroup> groups = slot_groups(manifest, node);
  for (const SlotGroup& group : groups) {
    // at() finds every group's material because slot_groups leaves out ids that are not in this
    // index.
    const core::ManifestMaterial& record = manifest.materials[manifest.material_index.at(group.material)];
    inspector_section(slot_group_title(group), group.material);
    // Each material draws the same set of fields, so its id has to be part of theirs.
    ImGui::PushID(group.material.c_str());
    std::optional<std::string> current;
    if (const auto id = core::material_diffuse_texture(manifest, group.material)) current = std::string(*id);
    diffuse_texture_row(group.material, current, texture_rows, scenes, images, queues);
    for (const core::MaterialField& field : core::material_fields())
      material_field_editor(field, core::material_field_value(record, field), group.material, scenes, queues);
    ImGui::PopID();
  }
  return !groups.empty();
}

void apply_material_requests(ScenesWorkspace& scenes, MaterialQueues& queues, bool pointer_held,
                             core::MessageLog& log) {
  for (const MaterialFieldEdit& edit : queues.edits) {
    std::optional<std::uint64_t> token;
    if (edit.merges) {
      std::string merge_text = edit.material;
      // The zero byte separates the two names; without it "ab" with "c" and "a" with "bc" would
      // give the same key.
      merge_text.push_back('\0');
      merge_text += edit.key;
      if (!scenes.material_merge_key || scenes.material_merge_key->first != merge_text)
        scenes.material_merge_key = {std::move(merge_text), ++scenes.material_merge_counter};
      token = scenes.material_merge_key->second;
    }
    if (!scenes.scene) continue;
    const core::Result<bool> changed =
        set_scene_material_field(*scenes.scene, edit.material, edit.key, edit.value, token);
    // A refused edit is logged and the ones after it are still tried.
    if (!changed) log.push(core::LogLevel::Error, "Edit refused: " + changed.error());
  }
  // Done after the edits, so that the last movement of a drag still carries its token. Colour
  // drags do not set slider_drag_ended and end here when the pointer is released.
  if (queues.slider_drag_ended || !pointer_held) scenes.material_merge_key.reset();
  // The choice is moved out, so the queues are spent after this call.
  if (queues.texture_choice)
    queue_texture_choice(scenes, std::move(queues.texture_choice->first), std::move(queues.texture_choice->second));
}

bool any_pointer_button_down() {
  const ImGuiIO& io = ImGui::GetIO();
  return std::any_of(std::begin(io.MouseDown), std::end(io.MouseDown), [](bool down) { return down; });
}

}  // namespace vantolin::ui
