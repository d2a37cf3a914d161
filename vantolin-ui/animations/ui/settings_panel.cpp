// The Animations workspace's left panel.
#include "vantolin-ui/animations/ui/settings_panel.h"

#include <imgui.h>

#include "vantolin-ui/animations/rig_resolve.h"
#include "vantolin-ui/animations/ui/draw.h"
#include "vantolin-ui/animations/ui/fixes_panel.h"
#include "vantolin-ui/animations/ui/texts.h"
#include "vantolin-ui/panels/rows.h"
#include "vantolin-ui/widgets/drawn_text.h"
#include "vantolin-ui/widgets/fonts.h"
#include "vantolin-ui/widgets/layout.h"

namespace vantolin::ui {

using anim_draw::hover_text;
using anim_draw::rgb;

namespace {

// Draws the side panel for the selected clip: its fixes, the button that copies them to the other
// clips, and the figures of its result. The fixes panel edits a working copy of the settings, held
// against a snapshot taken earlier in the same frame. A difference goes back into the clip, with a
// re-run scheduled, before the figures are drawn. With no clip selected the fixes panel still
// runs, on default settings, and nothing is stored.
void result_section(AnimationsWorkspace& animations, const ClipEntry* clip) {
  section_heading(clip ? "Result · " + clip->name : std::string("Result"));
  if (!clip) {
    weak_label("Select a clip.");
    return;
  }
  if (clip->last_error)
    anim_draw::wrapped_text("The last run failed: " + *clip->last_error, anim_draw::kWarning, 11.0f);
  // Both levels are tested, since a result can be there without an output.
  if (!clip->result || !clip->result->output) {
    weak_label("Optimizing…");
    return;
  }
  // The rows in a 1-point frame with no fill; drawn after the rows, so it sits around them.
  const ImVec2 top = ImGui::GetCursorScreenPos();
  vertical_space(4);
  const ImVec4 value_colour = ImGui::GetStyle().Colors[ImGuiCol_Text];
  for (const ResultRow& row : result_rows(animations, *clip)) {
    anim_draw::sized_text(row.label, anim_draw::kSecondary, 11.0f);
    const float width = anim_draw::mono_arrow_width(row.value);
    // A value wider than the panel gives 0, which SameLine takes as directly after the label.
    ImGui::SameLine(std::max(0.0f, ImGui::GetWindowContentRegionMax().x - width));
    anim_draw::mono_arrow_label(row.value, value_colour);
  }
  vertical_space(4);
  const ImVec2 bottom(ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x, ImGui::GetCursorScreenPos().y);
  ImGui::GetWindowDrawList()->AddRect(top, bottom, ImGui::GetColorU32(rgb(33, 35, 42)), 0, 0, 1);
  for (const ResultNote& note : result_notes(*clip))
    anim_draw::wrapped_text(note.text, note.warning ? anim_draw::kWarning : anim_draw::kNote, 11.0f);
}

}  // namespace

void clip_settings_host(AnimationsWorkspace& animations) {
  begin_side_scroll("##anim_settings_scroll");
  ClipEntry* clip = selected_clip(animations);
  const std::optional<std::uint64_t> id = clip ? std::optional(clip->id) : std::nullopt;
  const core::AnimationOptimizeSettings snapshot = clip ? clip->settings : core::AnimationOptimizeSettings{};
  core::AnimationOptimizeSettings working = snapshot;
  ClipFixesInputs in;
  in.has_clip = clip != nullptr;
  in.working = &working;
  if (clip) {
    in.animated_nodes = clip->summary.node_names;
    in.has_mesh = clip->summary.has_meshes;
    in.rig_resolved = clip_rig(animations, clip).rig.has_value();
    if (clip->result && clip->result->output) {
      const core::AnimationGlbResult& out = *clip->result->output;
      in.has_result = true;
      in.root_name = out.root_name;
      in.rig_size = out.rig_size;
      // The index may lie past the end of this result's reports; outcome is then left as it was.
      if (animations.animation_index < out.clip_reports.size())
        in.outcome = out.clip_reports[animations.animation_index];
    }
  }
  ImGui::PushID("anim_fixes");
  clip_fixes_panel(in);
  ImGui::PopID();
  if (clip && animations.clips.size() >= 2) {
    const std::string label = "Apply to all " + std::to_string(animations.clips.size()) + " clips";
    if (ImGui::Button(label.c_str(), ImVec2(ImGui::GetContentRegionAvail().x, 20))) {
      // Stored first, because the copy to the others reads the selected clip's own settings and
      // would otherwise miss edits made this frame.
      clip->settings = working;
      schedule_rerun(animations, *clip);
      const std::uint64_t n = copy_clip_settings_to_all(animations);
      if (n > 0) animations.log_lines.push_back({applied_to_others_line(n), core::LogLevel::Info});
      // The edits are already in the clip, so the store below must not run and schedule a second
      // re-run.
      in.changed = false;
    }
    hover_text("Give every clip file these settings.");
  }
  if (id && in.changed) store_changed_settings(animations, *id, snapshot, working);
  // Looked up anew, so the figures go with the clip list as it stands after the store.
  result_section(animations, selected_clip(animations));
  end_side_scroll();
}

}  // namespace vantolin::ui
