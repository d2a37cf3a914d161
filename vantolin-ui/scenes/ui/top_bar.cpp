// The Scenes top bar, read afresh from the workspace every frame.
#include "vantolin-ui/scenes/ui/top_bar.h"

#include <algorithm>

#include <imgui.h>

#include "vantolin-ui/scenes/scene_dialogs.h"
#include "vantolin-ui/scenes/texture_links.h"
#include "vantolin-ui/scenes/ui/node_tree.h"
#include "vantolin-ui/scenes/ui/viewport.h"
#include "vantolin-ui/widgets/fonts.h"
#include "vantolin-ui/widgets/row_flow.h"

namespace vantolin::ui {

// Builds the Scenes part of the top bar from the workspace's present state. scenes_top_bar first
// works out whether something is unsaved, then places the save and export buttons, the view
// groups, the unsaved mark and the title through the row flow. That one result drives both the
// highlighted save button and the mark, whose tooltip comes from scene_unsaved_hover. Each width
// is handed to the flow before its item is drawn, so the flow can decide where the item goes.
std::string scene_unsaved_hover(std::size_t unsaved, bool remade) {
  std::string parts;
  if (unsaved > 0) parts = std::to_string(unsaved) + " mesh(es) or texture(s) edited here";
  if (remade) parts += std::string(parts.empty() ? "" : ", ") + "textures re-made in Images";
  return parts.empty() ? "" : parts + " since the last save";
}

// Version 2 with up axis "Y" and no generator reads "manifest v2 · Y-up".
std::string scene_manifest_line(const core::SceneManifest& manifest) {
  std::string line = "manifest v" + std::to_string(manifest.version);
  if (manifest.generator) line += " · gen " + *manifest.generator;
  return line + " · " + manifest.up_axis + "-up";
}

void scenes_top_bar(ScenesWorkspace& scenes, const ImagesWorkspace& images, Host& host, RowFlow& flow) {
  const bool open = scenes.scene.has_value();
  std::size_t n = 0;
  if (open) {
    // Material edits add one in total, however many there are: two meshes, one texture and some
    // material edits make 4.
    n = scenes.scene->edits.unsaved_meshes.size() + scenes.scene->edits.unsaved_textures.size() +
        (scenes.scene->unsaved_material_edits ? 1 : 0);
  }
  bool remade = false;
  if (open) {
    const bool made = scene_textures_remade(scenes, images);
    const bool follows = std::any_of(scenes.texture_links.begin(), scenes.texture_links.end(),
                                     [](const SceneTextureLink& link) { return link.follows_image; });
    // The hash is worked out only when textures were re-made or a link follows its image.
    // Otherwise `remade` stays false without that work.
    if (made || follows) remade = texture_hash_of(scenes.texture_links, images, made) != scenes.texture_hash;
  }
  // An empty pending dialog means none is in progress. While one is, the label changes and both
  // buttons are disabled, so a second can't be started from here.
  const bool idle = std::holds_alternative<std::monostate>(scenes.pending_dialog);
  const char* save_label = idle ? "Save As…" : "Working…";
  flow.place(RowFlow::button_width(save_label));
  ImGui::BeginDisabled(!open || !idle);
  // Fixed before the button is drawn, so the push and the pop of the colour match even if the
  // click changes the scene's state.
  const bool highlight = n > 0 || remade;
  if (highlight) ImGui::PushStyleColor(ImGuiCol_Button, IM_COL32(31, 51, 80, 255));
  if (ImGui::Button(save_label)) save_scene_as_dialog(scenes, host);
  if (highlight) ImGui::PopStyleColor();
  if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled))
    ImGui::SetTooltip(
        "Save Scene As — write the scene to a directory you choose (Ctrl/Cmd+Shift+S). There is no in-place save.");
  flow.place(RowFlow::button_width("Export glTF…"));
  if (ImGui::Button("Export glTF…")) export_scene_dialog(scenes, host);
  if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled))
    ImGui::SetTooltip("Write the scene out as a .glb for other tools");
  ImGui::EndDisabled();
  flow.separator();
  scene_view_mode_group(open, scenes.view_mode, flow);
  flow.separator();
  // Shading can be changed only with a scene open and `scenes.view_mode` other than 1. The
  // `view_mode` inside `scenes.view` is a separate setting, and it is the one this group edits.
  scene_shading_group(open && scenes.view_mode != 1, scenes.view.view_mode, scenes.view.filtering, flow);
  if (highlight) {
    FontScope face(FontFace::Sans, 12.0f);
    flow.place(RowFlow::label_width("• unsaved"));
    ImGui::TextColored(ImVec4(216 / 255.0f, 162 / 255.0f, 74 / 255.0f, 1), "• unsaved");
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", scene_unsaved_hover(n, remade).c_str());
  }
  if (open) {
    const core::SceneManifest& manifest = scenes.scene->bundle.document.manifest;
    const std::string line = scene_manifest_line(manifest);
    float width = 0;
    {
      // Each line is measured in the font it is drawn with, as the wider of the two decides the
      // space to reserve. The scopes end before the drawing below opens its own.
      FontScope face(FontFace::Sans, 13.0f);
      width = ImGui::CalcTextSize(manifest.scene_name.c_str()).x;
    }
    {
      FontScope face(FontFace::Sans, 11.0f);
      width = std::max(width, ImGui::CalcTextSize(line.c_str()).x);
    }
    flow.place(width);
    // Two lines in a bar one line high: both small, the title above the facts.
    ImGui::BeginGroup();
    {
      FontScope face(FontFace::Sans, 13.0f);
      ImGui::TextUnformatted(manifest.scene_name.c_str());
    }
    {
      FontScope face(FontFace::Sans, 11.0f);
      ImGui::TextColored(ImVec4(kScenesMuted[0] / 255.0f, kScenesMuted[1] / 255.0f, kScenesMuted[2] / 255.0f, 1), "%s",
                         line.c_str());
    }
    ImGui::EndGroup();
    // The group counts as one item here, so hovering either line shows the folder.
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", scenes.scene->folder.c_str());
  }
}

}  // namespace vantolin::ui
