// The clip fixes panel.
#include "vantolin-ui/animations/ui/fixes_panel.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include <imgui.h>

#include "foundation/number_text.h"
#include "vantolin-core/common/settings/animation_fields.h"
#include "vantolin-ui/animations/ui/draw.h"
#include "vantolin-ui/animations/ui/texts.h"
#include "vantolin-ui/panels/rows.h"
#include "vantolin-ui/widgets/drawn_text.h"
#include "vantolin-ui/widgets/fonts.h"
#include "vantolin-ui/widgets/steady_block.h"
#include "vantolin-ui/widgets/wrapped_runs.h"
#include "vantolin-ui/widgets/fitted_text.h"

namespace vantolin::ui {

using anim_draw::hover_text;
using anim_draw::rgb;

namespace {

// Draws the controls for one clip's optimiser settings and writes edits straight into the host's
// working copy. clip_fixes_panel runs top to bottom each frame, joins the rows' change results
// into one flag and raises in.changed at the end. It never lowers that flag, so the host has to
// clear it. The row helpers return true only when a stored value was changed. Hints such as the
// start shift, the loop gap and the found root come from the latest result, so they can trail the
// settings shown beside them.
struct ChoiceText {
  std::string_view name;
  std::string_view hover;
};

// An entry's position is the enum value it stands for: choice_combo_rows stores E(i) for entry i.
// Reordering these entries without the enum would make a label select another fix.
constexpr std::array<ChoiceText, 4> kLoopChoices{{
    {"Leave as it is", "The clip ends where it ends."},
    {"End meets start", "Every track's last key is set to its first — the clip wraps with no pop."},
    {"Start meets end", "Every track's first key is set to its last."},
    {"Blend the tail into the start",
     "The keys in the last part of the clip ease toward the first key, so the correction is spread out."},
}};

// The same positional rule holds here for core::RootMotion.
constexpr std::array<ChoiceText, 4> kRootChoices{{
    {"Keep", "The root moves as the clip moves it."},
    {"Hold in place",
     "The root keeps its first X and Z (the ground plane); it still rises and falls. For a walk the game moves."},
    {"Hold all translation", "The root keeps its first position entirely; it still turns."},
    {"Hold the root entirely", "Translation, rotation and scale of the root stay at their first key."},
}};

// Shown for an empty root_bone. The text itself is never stored, since picking it clears the name.
constexpr std::string_view kFindRoot = "Find it — the topmost animated bone";

// A label with the current value's hover text, then a combo over the four choices.
template <class E>
bool choice_combo_rows(const char* id, std::string_view label, E& value, const std::array<ChoiceText, 4>& choices) {
  // The index is not checked, so the value must lie in 0 to 3. The reference is taken before the
  // combo, so a pick made in this frame reaches the label and the closed box on the next one.
  const ChoiceText& current = choices[std::size_t(value)];
  draw_text(label);
  hover_text(current.hover);
  bool changed = false;
  if (fitted_combo(id, current.name, ImGui::GetContentRegionAvail().x - 8)) {
    for (std::size_t i = 0; i < choices.size(); ++i) {
      // Selectable also reports a click on the entry that is already chosen. The second test keeps
      // that click from counting as a change.
      if (ImGui::Selectable(drawable_text(choices[i].name).c_str(), std::size_t(value) == i) &&
          std::size_t(value) != i) {
        value = E(i);
        changed = true;
      }
      // hover_text works on the last item, so it has to follow its own Selectable directly.
      hover_text(choices[i].hover);
    }
    ImGui::EndCombo();
  }
  hover_text(current.hover);
  return changed;
}

bool plain_checkbox(bool& value, const char* label, std::string_view hover) {
  const bool changed = wrapping_checkbox(label, value);
  hover_text(hover);
  return changed;
}

// The value text at the row's right end, in bold; under the row, still at its right end, when
// the row has no room left for it.
void right_strong(const std::string& text) {
  // The bold font must be active before the measuring below, or the width would not match the text
  // drawn.
  FontScope font(FontFace::Bold, 11.0f);
  const std::string shown = drawable_text(text);
  const float width = ImGui::CalcTextSize(shown.c_str()).x;
  const float right = ImGui::GetWindowContentRegionMax().x;
  // Turns the last item's right edge from screen to window coordinates, the ones SameLine and
  // `right` use, and adds the gap that follows an item.
  const float after = ImGui::GetItemRectMax().x - ImGui::GetWindowPos().x + ImGui::GetStyle().ItemSpacing.x;
  // With the content ending at 200 and a 40-point value, an item ending at 90 with spacing 8 gives
  // 98 + 40 = 138, so the value sits on the row at 160. An item ending at 170 gives 218, so the
  // value goes under the row, also at 160. The max there stops a value wider than the row from
  // starting left of the line.
  if (after + width <= right) ImGui::SameLine(right - width);
  else ImGui::SetCursorPosX(std::max(ImGui::GetCursorPosX(), right - width));
  // A position of 0 wraps at the content's right edge, which matters for a long bone name.
  ImGui::PushTextWrapPos(0.0f);
  draw_text(shown);
  ImGui::PopTextWrapPos();
}

}  // namespace

bool settings_slider_row(std::string_view label, const std::string& value_text, std::string_view hover, double& value,
                         double minimum, double maximum, double step) {
  const double was = value;
  // The label is the ID scope that lets the rows share "##slider", so two rows in one window need
  // different labels. Both ends are passed because a string_view need not end in a null.
  ImGui::PushID(label.data(), label.data() + label.size());
  draw_text(label);
  if (!hover.empty()) hover_text(hover);
  right_strong(value_text);
  // The slider moves a copy, and only the snapped result is stored. With a step of 0.01 and a
  // value of 0.25, a drag to 0.253 that snaps back to 0.25 reports no change.
  double t = value;
  ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x);
  // The empty format hides the number inside the slider, as value_text already shows it.
  // AlwaysClamp also holds values typed with Ctrl+click to the range.
  if (ImGui::SliderScalar("##slider", ImGuiDataType_Double, &t, &minimum, &maximum, "", ImGuiSliderFlags_AlwaysClamp))
    value = snap_to_step(t, step);
  if (!hover.empty()) hover_text(hover);
  ImGui::PopID();
  return value != was;
}

bool conditional_checkbox(bool& value, std::string_view label, bool condition, std::string_view hover,
                          std::string_view note) {
  // The shown text depends on the condition and the value, so it can differ between frames. The ID
  // scope below therefore uses the plain label.
  const std::string shown = conditional_label(label, condition, value);
  ImGui::PushID(label.data(), label.data() + label.size());
  ImGui::BeginDisabled(!condition);
  // ImGui takes the ID from "###" onward, so the box keeps its identity while its text changes.
  bool changed = wrapping_checkbox((drawable_text(shown) + "###check").c_str(), value);
  ImGui::EndDisabled();
  hover_text(condition ? hover : note);
  ImGui::PopID();
  return condition && changed;
}

void clip_fixes_panel(ClipFixesInputs& in) {
  // Dereferenced even when has_clip is false, so the host must supply a valid pointer on every
  // call.
  core::AnimationOptimizeSettings& s = *in.working;
  bool changed = false;
  // Greys out the whole panel without a clip. It is closed at the very end, so a return in between
  // would leave the disabled state open.
  ImGui::BeginDisabled(!in.has_clip);
  section_heading("Fixes");
  // `|=` evaluates its right side whatever `changed` holds. A short-circuiting `||` would stop
  // drawing the rows after the first change.
  changed |=
      plain_checkbox(s.start_at_zero, "Start at zero",
                     "Blender often exports a clip whose first key is a frame in; shift every key so it starts at 0.");
  // The shift is in seconds from the latest result: 0.0417 reads "−0.042 s".
  if (in.outcome && in.outcome->start_shift > 0) {
    ImGui::SameLine();
    anim_draw::sized_text(" −" + core::js_to_fixed(in.outcome->start_shift, 3) + " s", rgb(156, 163, 175), 11.0f, true);
  }
  changed |= choice_combo_rows("##anim_loop", "Loop", s.loop_fix, kLoopChoices);
  // Tested after the combo, so the slider appears in the frame the blend is chosen. loop_blend is
  // a fraction: 0.25 reads "25%", and the 0.01 step is one percent.
  if (s.loop_fix == core::LoopFix::Blend)
    changed |= settings_slider_row("Blend over the last", core::js_to_fixed(s.loop_blend * 100, 0) + "%", "",
                                   s.loop_blend, core::kLoopBlendField.minimum, core::kLoopBlendField.maximum, 0.01);
  // The gap comes with each result, while the pointer may be on the switches below.
  if (SteadyBlock gap("##loop_gap"); in.outcome) {
    const core::ClipReport& o = *in.outcome;
    // A gap of 12.34° and 0.0567 units reads "Ends 12.3° / 0.057 units off the start".
    const std::string before = "Ends " + core::js_to_fixed(o.gap_before.rotation_deg, 1) + "° / " +
                               core::js_to_fixed(o.gap_before.translation, 3) + " units off the start";
    const std::string after =
        core::js_to_fixed(o.gap_after.rotation_deg, 1) + "° / " + core::js_to_fixed(o.gap_after.translation, 3);
    ImFont* sans = app_font(FontFace::Sans, 11.0f);
    std::vector<StyledRun> runs{{before, sans, anim_draw::kSecondary}};
    // With the loop fix off, only the gap before is shown. The arrow is a run of its own because
    // it needs the monospace font.
    if (s.loop_fix != core::LoopFix::Off) {
      runs.push_back({" → ", app_font(FontFace::Mono, 11.0f), anim_draw::kSecondary});
      runs.push_back({after, sans, anim_draw::kMain});
    }
    // The group makes the wrapped runs one item, so the hover text answers over all of them.
    ImGui::BeginGroup();
    draw_wrapped_runs(runs);
    ImGui::EndGroup();
    hover_text("How far the end of the previewed animation is from its start: the pop a loop would show.");
  }
  changed |= choice_combo_rows("##anim_root_motion", "Root motion", s.root_motion, kRootChoices);
  if (s.root_motion != core::RootMotion::Keep && in.has_clip) {
    draw_text("Root bone");
    // An empty root_bone leaves the choice to the optimiser, so the root it found is named only
    // then.
    if (s.root_bone.empty() && in.root_name) right_strong("found: " + *in.root_name);
    const std::string closed = s.root_bone.empty() ? std::string(kFindRoot) : s.root_bone;
    if (fitted_combo("##anim_root_bone", closed, ImGui::GetContentRegionAvail().x - 8)) {
      if (ImGui::Selectable(drawable_text(kFindRoot).c_str(), s.root_bone.empty()) && !s.root_bone.empty()) {
        s.root_bone.clear();
        changed = true;
      }
      for (std::size_t i = 0; i < in.animated_nodes.size(); ++i) {
        const std::string& name = in.animated_nodes[i];
        // The index keeps entries with equal names apart as ImGui items. The setting stores just
        // the name, so such entries are also highlighted together.
        ImGui::PushID(int(i));
        if (ImGui::Selectable(drawable_text(name).c_str(), name == s.root_bone) && name != s.root_bone) {
          s.root_bone = name;
          changed = true;
        }
        ImGui::PopID();
      }
      ImGui::EndCombo();
    }
  }
  vertical_space(4);
  changed |=
      plain_checkbox(s.drop_scale, "Drop scale tracks",
                     "Remove every scale track. A game rig is never meant to scale; a bake writes the tracks anyway.");
  changed |= conditional_checkbox(
      s.add_bind_pose, "Add a bind-pose animation", in.rig_resolved,
      "Append a two-key animation named bind_pose that puts every joint of the rig in its bind pose — a reference "
      "clip that resets the character.",
      "Needs a rig: open the character’s .glb, or a clip file that carries its mesh. While there is none it does "
      "nothing.");
  changed |= conditional_checkbox(
      s.strip_geometry, "Animation only — strip the mesh", in.has_mesh,
      "Write the file as animation only: the mesh, skin and materials go, and the clip binds to a rig by bone name.",
      "This file is animation only already.");
  section_heading("Optimize");
  changed |= plain_checkbox(
      s.decimate, "Decimate keyframes",
      "Drop every key its neighbours can rebuild within the tolerances below. STEP tracks only lose repeated keys.");
  changed |= plain_checkbox(
      s.quantize_rotations, "Quantize rotations",
      "Rotation keys as 16-bit normalized integers instead of floats: half the bytes, and they compress far better.");
  changed |= plain_checkbox(s.collapse_constant, "Collapse constant tracks",
                            "A track whose value never changes becomes one key.");
  changed |=
      conditional_checkbox(s.drop_dead_tracks, "Drop dead tracks (bind pose)", in.rig_resolved,
                           "A constant track equal to the rig’s bind pose drives nothing; remove it. Needs a rig.",
                           "Needs a rig — it does nothing until there is one.");
  changed |= conditional_checkbox(s.drop_unassigned_bones, "Drop bones the rig lacks", in.rig_resolved,
                                  "A track for a bone the rig has no node for — a socket, a leaf. Needs a rig.",
                                  "Needs a rig — it does nothing until there is one.");
  // The tolerances below are shown only while decimation is on; hiding them leaves their values as
  // they were.
  if (s.decimate) {
    changed |=
        settings_slider_row("Rotation error", core::js_to_fixed(s.rot_deg, 2) + "°",
                            "A rotation key goes when the slerp between its neighbours lands within this angle of it.",
                            s.rot_deg, core::kRotDegField.minimum, core::kRotDegField.maximum, core::kRotDegField.step);
    // A rig size of 1.8 and a pos_rel of 0.001 give "1.80 units): 0.0018 units." Without a result
    // or a positive size there is no absolute figure to give.
    const std::string position_hover =
        in.has_result && in.rig_size > 0
            ? "A fraction of the rig's size (" + core::js_to_fixed(in.rig_size, 2) +
                  " units): " + core::js_to_fixed(in.rig_size * s.pos_rel, 4) + " units."
            : "A fraction of the rig’s size. With no rig, translation is not decimated at all.";
    changed |=
        settings_slider_row("Position error", core::js_to_fixed(s.pos_rel * 100, 2) + "% of the rig", position_hover,
                            s.pos_rel, core::kPosRelField.minimum, core::kPosRelField.maximum, core::kPosRelField.step);
    changed |= settings_slider_row("Scale error", core::js_to_fixed(s.scl_eps, 3),
                                   "Absolute, for scale and morph weights — they live around 1.", s.scl_eps,
                                   core::kSclEpsField.minimum, core::kSclEpsField.maximum, core::kSclEpsField.step);
  }
  vertical_space(4);
  if (ImGui::Button("Reset to defaults", ImVec2(ImGui::GetContentRegionAvail().x, 20))) {
    // Assigns through the reference, so the host's own copy returns to its defaults, fields set in
    // the rows above included. Those rows are already drawn and show the defaults from the next
    // frame.
    s = core::AnimationOptimizeSettings{};
    changed = true;
  }
  ImGui::EndDisabled();
  if (changed) in.changed = true;
}

}  // namespace vantolin::ui
