// The inspector's Skeleton, Keyframes and Playback sections, and the key reduction they ask for.
#include "vantolin-ui/scenes/ui/inspector_animation.h"

#include <algorithm>

#include <imgui.h>

#include "vantolin-ui/panels/rows.h"
#include "vantolin-ui/scenes/playback_actions.h"
#include "vantolin-ui/scenes/store.h"
#include "vantolin-ui/scenes/ui/inspector.h"
#include "vantolin-ui/scenes/ui/inspector_texts.h"
#include "vantolin-ui/scenes/ui/scene_playback.h"

namespace vantolin::ui {
namespace {

// Draws the animation part of the inspector for one mesh and applies what its widgets ask for.
// animation_sections shows the skeleton when there are bones, and the keyframes and playback when
// there are frames. A click on "Reduce keys" is only returned, and the caller passes it to
// apply_reduce_request once drawing is over. Playback differs: playback_section applies its
// actions at once, so the frame text below the slider already reflects them. The tolerances and
// the last reduction live in the workspace and so outlast the frame.
constexpr const char* kToleranceHelp =
    "How far a reduced animation may stray from the one opened, per bone in its parent's space, anywhere a clip "
    "plays. Every reduction starts from the animation as opened.";
constexpr const char* kReduceHelp =
    "Drop keys the motion does not need: still tracks become one key, straight stretches their ends, and every clip "
    "keeps its first and last key. Undoable; Save Scene As writes it.";

// Edits the value in place. The clamp flag holds typed numbers as well as dragged ones between 0
// and the maximum.
void tolerance_row(const char* label, double& value, double maximum, float speed, const char* format) {
  const CellResponse cell = sized_cell(96, CellDirection::LeftToRight, [&] { weak_label(label); });
  if (cell.hovered) ImGui::SetTooltip("%s", kToleranceHelp);
  ImGui::SameLine();
  const double minimum = 0;
  // Both tolerance rows name their widget "##tolerance"; the label pushed here keeps their ids
  // apart.
  ImGui::PushID(label);
  ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x);
  ImGui::DragScalar("##tolerance", ImGuiDataType_Double, &value, speed, &minimum, &maximum, format,
                    ImGuiSliderFlags_AlwaysClamp);
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", kToleranceHelp);
  ImGui::PopID();
}

void playback_section(ScenesWorkspace& scenes, const std::string& mesh) {
  inspector_section("Playback", "as the game plays it");
  if (const std::optional<std::string> reason = cannot_play_reason(*scenes.scene, mesh)) {
    muted_wrapped("Can't play: " + *reason + ".");
    return;
  }
  // Not checked for null: cannot_play_reason has already returned for a mesh that is not in the
  // scene or has no animation.
  const core::BundleMesh* found = find_scene_mesh(*scenes.scene, mesh);
  const std::optional<qesh::QeshAnimation>* opened = animation_as_opened(*scenes.scene, mesh);
  // Never reduced: the kept animation is the current one, and comparing its keys every frame
  // would cost as much as a long take has keys.
  const bool unchanged =
      !opened || opened == &found->model.animation || same_animation(*opened, found->model.animation);

  // At most one action from the buttons and choosers is applied, at the end of the section. A
  // later widget replaces an earlier one's action, so a pressed play button wins over a clip
  // choice.
  std::optional<PlaybackAction> action;
  // Room for the chooser's own label beside it.
  const float label = ImGui::CalcTextSize("Clip").x + ImGui::GetStyle().ItemInnerSpacing.x;
  ImGui::PushItemWidth(std::max(std::min(ImGui::GetContentRegionAvail().x - label, 260.0f), 40.0f));
  if (auto chosen = scene_clip_chooser(scenes, mesh)) action = chosen;
  ImGui::PopItemWidth();
  if (auto pressed = scene_play_buttons(scenes, mesh)) action = pressed;

  if (const ScenePlayback* playback = playback_of(scenes, mesh)) {
    const double duration = playback_duration(*playback, *scenes.scene);
    const double low = 0;
    const double high = time_slider_end(duration);
    // A local copy for the slider to write to; the playback itself only changes through the
    // actions below.
    double time = playback->time;
    const bool changed = ImGui::SliderScalar("##time", ImGuiDataType_Double, &time, &low, &high, "");
    // Pausing while the time slider is held, and carrying on once it is let go.
    if (ImGui::IsItemActivated()) apply_playback_action(scenes, mesh, playback_action::ScrubBegin{});
    // A slider also takes typed numbers, which this call does not clamp, so a negative time is
    // raised to 0.
    if (changed) apply_playback_action(scenes, mesh, playback_action::Scrub{std::max(time, 0.0)});
    if (ImGui::IsItemDeactivated()) apply_playback_action(scenes, mesh, playback_action::ScrubEnd{});
    // Looked up again because the scrub actions above may have changed the playback.
    if (const ScenePlayback* now = playback_of(scenes, mesh)) {
      const double frame = playback_frame(*now, *scenes.scene).value_or(0);
      const qesh::QeshClip* clip = playback_clip(*now, *scenes.scene);
      // Without a clip the start is 0, so the frame within the clip equals the frame itself.
      const double start = clip ? clip->startFrame : 0;
      muted_wrapped(playback_frame_text(frame, start, time, duration));
    }
  }
  // Offered only when the current keys differ from those opened.
  if (!unchanged)
    if (auto picked = scene_reduced_choice(scenes, mesh)) action = picked;
  if (action) apply_playback_action(scenes, mesh, *action);
}

}  // namespace

std::optional<std::string> animation_sections(ScenesWorkspace& scenes, const SceneMeshReport& report) {
  // Sets the ids apart by mesh, so widget state such as an active drag does not carry over when
  // another mesh is selected.
  ImGui::PushID(report.name.c_str());
  if (report.bones != 0) {
    inspector_section("Skeleton", "");
    info_row("bones", std::to_string(report.bones));
    info_row("frames", report.frames == 0 ? std::string("not animated") : std::to_string(report.frames));
    if (report.clip_names.empty()) info_row("clips", "\xE2\x80\x94");
    for (std::size_t i = 0; i < report.clip_names.size(); ++i)
      info_row("clip " + std::to_string(i), report.clip_names[i]);
  }
  std::optional<std::string> reduce;
  if (report.frames != 0) {
    inspector_section("Keyframes", "per bone, as the game samples them");
    info_row("keys", keys_text(report));
    tolerance_row("translation", scenes.key_translation_mm, kKeyTranslationMaxMm, 0.05f, "%.2f mm");
    tolerance_row("rotation", scenes.key_rotation_deg, kKeyRotationMaxDeg, 0.01f, "%.3f\xC2\xB0");
    if (ImGui::Button("Reduce keys")) reduce = report.name;
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", kReduceHelp);
    // The workspace remembers one reduction only, so its summary is shown just for the mesh it
    // belongs to.
    if (scenes.last_key_reduction && scenes.last_key_reduction->first == report.name)
      muted_wrapped(key_reduction_summary(scenes.last_key_reduction->second));
    playback_section(scenes, report.name);
  }
  ImGui::PopID();
  return reduce;
}

void apply_reduce_request(ScenesWorkspace& scenes, const std::optional<std::string>& mesh, core::MessageLog& log) {
  if (!mesh || !scenes.scene) return;
  const std::optional<core::KeyReductionStats> report =
      reduce_scene_keys(*scenes.scene, *mesh, scenes.key_translation_mm, scenes.key_rotation_deg);
  // With no result nothing is logged, and the summary of the previous reduction stays.
  if (!report) return;
  log.push(core::LogLevel::Info, *mesh + ": " + key_reduction_summary(*report));
  scenes.last_key_reduction = {*mesh, *report};
}

}  // namespace vantolin::ui
