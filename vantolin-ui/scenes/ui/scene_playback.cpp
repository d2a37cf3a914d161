// The playback controls of a scene mesh, drawn over the workspace's playback; they only report what was asked.
#include "vantolin-ui/scenes/ui/scene_playback.h"

#include <imgui.h>

#include "vantolin-ui/scenes/keys.h"
#include "vantolin-ui/widgets/fitted_text.h"

namespace vantolin::ui {

namespace {

// Draws the clip, play and key-reduction controls for one mesh and returns what the user asked
// for, without changing the workspace, which is passed const. Each function looks up the mesh's
// state, draws from it and fills an optional action, which stays empty when nothing was clicked.
// The caller applies the action after drawing, so the controls of one frame all show the same
// state.
void hover(const char* text) {
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", text);
}

}  // namespace

std::optional<PlaybackAction> scene_clip_chooser(const ScenesWorkspace& scenes, const std::string& mesh) {
  if (!scenes.scene) return std::nullopt;
  const core::BundleMesh* found = find_scene_mesh(*scenes.scene, mesh);
  if (!found) return std::nullopt;
  const qesh::QeshAnimation* animation = found->model.animation ? &*found->model.animation : nullptr;
  const std::vector<qesh::QeshClip>& clips = found->model.clips;
  const std::optional<std::size_t> shown = chooser_selection(scenes, mesh);
  // An index past the end of the clips gets the same label as no clip, so a stale selection never
  // reads outside the list.
  auto label = [&](std::optional<std::size_t> clip) {
    return clip && *clip < clips.size() ? clip_label(&clips[*clip], animation) : clip_label(nullptr, animation);
  };
  std::optional<PlaybackAction> asked;
  // EndCombo belongs only to an open combo, so it stays inside this branch.
  if (fitted_combo("Clip", label(shown), ImGui::CalcItemWidth())) {
    // Choosing no clip is an action holding an empty clip, which is different from an empty
    // `asked`, meaning nothing was clicked.
    if (ImGui::Selectable(label(std::nullopt).c_str(), !shown)) asked = playback_action::Choose{std::nullopt};
    for (std::size_t i = 0; i < clips.size(); ++i) {
      // Clips may have equal labels, so the index keeps their entries apart.
      ImGui::PushID(static_cast<int>(i));
      if (ImGui::Selectable(label(i).c_str(), shown == i)) asked = playback_action::Choose{i};
      ImGui::PopID();
    }
    ImGui::EndCombo();
  }
  return asked;
}

std::optional<PlaybackAction> scene_play_buttons(const ScenesWorkspace& scenes, const std::string& mesh) {
  // Null when the mesh has no playback. The first button then reads "Play" and Stop is disabled.
  const ScenePlayback* playing = playback_of(scenes, mesh);
  std::optional<PlaybackAction> asked;
  if (ImGui::Button(playing && playing->playing ? "Pause" : "Play")) asked = playback_action::PlayPause{};
  ImGui::SameLine();
  ImGui::BeginDisabled(playing == nullptr);
  if (ImGui::Button("Stop")) asked = playback_action::Stop{};
  ImGui::EndDisabled();
  // A disabled button doesn't normally report hovering. The flag keeps the tooltip available while
  // Stop is disabled.
  if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) ImGui::SetTooltip("%s", "Back to the rest pose.");
  return asked;
}

std::optional<PlaybackAction> scene_reduced_choice(const ScenesWorkspace& scenes, const std::string& mesh) {
  const ScenePlayback* playing = playback_of(scenes, mesh);
  // A mesh without playback shows as reduced.
  const bool as_opened = playing && playing->as_opened;
  std::optional<PlaybackAction> asked;
  // A click on the choice already active asks for nothing, so it can't trigger a needless switch.
  if (ImGui::Selectable("Reduced", !as_opened, 0, ImGui::CalcTextSize("Reduced")) && as_opened)
    asked = playback_action::AsOpened{false};
  hover("The animation with its keys reduced: what Save Scene As writes.");
  ImGui::SameLine();
  if (ImGui::Selectable("As opened", as_opened, 0, ImGui::CalcTextSize("As opened")) && !as_opened)
    asked = playback_action::AsOpened{true};
  hover("The animation as the file was opened, to compare.");
  return asked;
}

}  // namespace vantolin::ui
