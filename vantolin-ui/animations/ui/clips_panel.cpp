// The Animations workspace's right panel.
#include "vantolin-ui/animations/ui/clips_panel.h"

#include <imgui.h>

#include "vantolin-ui/animations/clip_jobs.h"
#include "vantolin-ui/animations/rig_resolve.h"
#include "vantolin-ui/animations/ui/draw.h"
#include "vantolin-ui/animations/ui/texts.h"
#include "vantolin-ui/images/workspace.h"
#include "vantolin-ui/panels/rows.h"
#include "vantolin-ui/host/host.h"
#include "vantolin-ui/widgets/drawn_text.h"
#include "vantolin-ui/widgets/fitted_text.h"
#include "vantolin-ui/widgets/fonts.h"
#include "vantolin-ui/widgets/imgui_internals.h"
#include "vantolin-ui/widgets/layout.h"
#include "vantolin-ui/widgets/row_flow.h"

namespace vantolin::ui {

using anim_draw::hover_text;
using anim_draw::rgb;

namespace {

// Draws the right-hand panel in immediate mode: the rig choice with its preview textures, the clip
// list, the selected clip's animations and the playback controls. Everything is redrawn each frame
// from the workspace, and clicks write straight back into it. Inside the lists a click is only
// noted and is applied after the loop, so that the data being walked stays put. The sections share
// the selected clip, the animation index, the playhead and the playing flag, and picking a clip or
// an animation restarts playback from 0.
const ImVec4 kRowName = rgb(230, 230, 230);
const ImVec4 kRowAfter = rgb(156, 163, 175);

// Null when no open image has this id, as after the image was closed while a choice still names
// it.
const ImageEntry* open_image(const ImagesWorkspace& images, std::uint64_t id) {
  for (const ImageEntry& image : images.entries)
    if (image.id == id) return &image;
  return nullptr;
}

void texture_choices(AnimationsWorkspace& animations, const ImagesWorkspace& images, const RigSource& rig,
                     const std::string& rig_name) {
  // A rig without texture slots gets no heading, separator or note.
  const std::vector<std::string> slots = rig_textures(animations);
  if (slots.empty()) return;
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 6));
  ImGui::Separator();
  ImGui::PopStyleVar();
  anim_draw::sized_text("Textures · " + rig_name, anim_draw::kSecondary, 12.0f);
  const std::string fallback = rig.kind == RigSource::Kind::Model ? "As in Models" : "The file’s own";
  // Looked up with find because the index operator would add an empty entry for each rig that is
  // merely drawn. Null means no choice was ever made for this rig.
  std::map<std::string, std::uint64_t>* existing = nullptr;
  if (auto found = animations.texture_choices.find(rig); found != animations.texture_choices.end())
    existing = &found->second;
  // The click of this frame: the slot, and the image or none for the default.
  std::optional<std::pair<std::string, std::optional<std::uint64_t>>> click;
  for (const std::string& slot : slots) {
    draw_text(slot);
    hover_text(slot);
    std::optional<std::uint64_t> chosen;
    if (existing)
      if (auto entry = existing->find(slot); entry != existing->end()) chosen = entry->second;
    // If the chosen image is no longer open, the closed box shows the default text. The stored
    // choice stays, so the default entry is not marked as selected in the list.
    const ImageEntry* shown = chosen ? open_image(images, *chosen) : nullptr;
    // The combo's label is the same for each slot, so the rig's kind, its id and the slot name
    // together make the widget id distinct. The three pushes need the three pops at the end of the
    // loop body.
    ImGui::PushID(int(rig.kind));
    ImGui::PushID(int(rig.id));
    ImGui::PushID(slot.c_str());
    const std::string closed = shown ? shown->name : fallback;
    if (imgui_internals::wrapping_combo("##texture", drawable_text(closed).c_str(),
                                        ImGui::GetContentRegionAvail().x - 8)) {
      if (ImGui::Selectable(drawable_text(fallback).c_str(), !chosen)) click = std::pair{slot, std::nullopt};
      for (const ImageEntry& image : images.entries) {
        ImGui::PushID(int(image.id));
        if (ImGui::Selectable(drawable_text(image.name).c_str(), chosen == image.id))
          click = std::pair{slot, std::optional(image.id)};
        ImGui::PopID();
      }
      ImGui::EndCombo();
    }
    ImGui::PopID();
    ImGui::PopID();
    ImGui::PopID();
  }
  // Applied after the rows are drawn, so all slots in a frame show the same state. Picking the
  // default erases the slot's entry instead of storing a value, so a missing entry means the
  // default.
  if (click) {
    std::map<std::string, std::uint64_t>& map = animations.texture_choices[rig];
    if (click->second) map[click->first] = *click->second;
    else map.erase(click->first);
  }
  anim_draw::wrapped_text(
      "Preview only: the rig is drawn with the image chosen here, as Images makes it. Nothing is "
      "written with it — give a model its textures in Models.",
      anim_draw::kNote, 11.0f);
}

void rig_section(AnimationsWorkspace& animations, const ImagesWorkspace& images, Host& host) {
  section_heading("Rig");
  const ClipEntry* clip = selected_clip(animations);
  // Taken before the combo below can change the choice. The bind-pose button and the texture list
  // therefore follow a new choice one frame later.
  const RigPick pick = clip_rig(animations, clip);
  const bool chosen = rig_chosen(animations);
  const std::string auto_text = rig_auto_text(animations);
  const std::optional<std::uint64_t> selected = clip ? std::optional(clip->id) : std::nullopt;
  // Wrapped: a narrow window narrows the panel below the caption's width.
  ImGui::PushTextWrapPos(0.0f);
  draw_text("Skeleton the clips play on");
  ImGui::PopTextWrapPos();
  // The automatic text stands unless a listed rig equals the choice, so the box is never blank for
  // want of a match.
  std::string shown = auto_text;
  if (chosen)
    for (const RigEntry& rig : animations.rigs)
      if (rig.source == *animations.rig_choice) shown = rig_text(rig, selected);
  // Its text wraps in the box: a rig's name and its share of the bones are read whole.
  if (imgui_internals::wrapping_combo("##anim_rig", drawable_text(shown).c_str(),
                                      ImGui::GetContentRegionAvail().x - 8)) {
    // Clearing the choice hands the decision back to the automatic pick.
    if (ImGui::Selectable(drawable_text(auto_text).c_str(), !chosen)) animations.rig_choice.reset();
    for (std::size_t i = 0; i < animations.rigs.size(); ++i) {
      const RigEntry& rig = animations.rigs[i];
      // The row number is the id, so two rigs with the same text remain separate entries.
      ImGui::PushID(int(i));
      if (ImGui::Selectable(drawable_text(rig_text(rig, selected)).c_str(),
                            chosen && rig.source == *animations.rig_choice))
        animations.rig_choice = rig.source;
      ImGui::PopID();
    }
    ImGui::EndCombo();
  }
  // The two buttons side by side, or one under the other in a narrow panel.
  RowFlow buttons(ImGui::GetCursorScreenPos().x + ImGui::GetContentRegionAvail().x);
  buttons.place(RowFlow::button_width("Import rig…"));
  if (ImGui::Button(drawable_text("Import rig…").c_str())) host.show_dialog(dialog::Open{});
  hover_text("Open the character's .glb — it lands in Models and is used here.");
  buttons.place(RowFlow::button_width("Save bind-pose clip…"));
  // Without a rig there is no bind pose to save. The hint below still appears, since hover_text
  // also accepts disabled items.
  ImGui::BeginDisabled(!pick.rig);
  if (ImGui::Button(drawable_text("Save bind-pose clip…").c_str())) save_bind_pose_clip(animations, host);
  ImGui::EndDisabled();
  hover_text("Write a standalone one-frame clip of the rig standing in its bind pose.");
  if (pick.rig) texture_choices(animations, images, *pick.rig, rig_name(animations, *pick.rig).value_or(""));
  anim_draw::wrapped_text(
      "A clip file that carries its mesh is its own rig. An animation-only clip plays on the model open in Models (or "
      "clip file here) that has most of its bones — never less than 60% — unless one is chosen. The rig gives the "
      "dead-track pass its bind pose and the position budget its size.",
      anim_draw::kNote, 11.0f);
}

void clips_section(AnimationsWorkspace& animations, Host& host) {
  section_heading("Clips");
  if (ImGui::Button(drawable_text("Import clips…").c_str(), ImVec2(ImGui::GetContentRegionAvail().x, 22)))
    ask_import_clips(animations, host);
  if (animations.clips.empty()) {
    anim_draw::wrapped_text("No clips. Drop a .glb with animation in it anywhere.",
                            ImGui::GetStyle().Colors[ImGuiCol_TextDisabled], kBodyFontSize);
    return;
  }
  // Must hold an entry for each open clip: the lookup with at() in the loop throws on a missing
  // id.
  const auto sizes = after_size_map(animations);
  // Removal and selection are only noted in the loop, because closing a clip there would change
  // the list being iterated.
  std::optional<std::uint64_t> removed;
  std::optional<std::uint64_t> picked;
  for (const ClipEntry& clip : animations.clips) {
    const bool is_selected = animations.selected == clip.id;
    // The clip's own id is used, not its position, so a row keeps its widget identity when another
    // clip is removed.
    ImGui::PushID(int(clip.id));
    anim_draw::ListFrame frame("##clip", is_selected, ImVec2(6, 4), 4);
    // The 28 units held back leave room for the remove button at the right.
    const float text_width = ImGui::GetContentRegionAvail().x - 28;
    ImGui::BeginGroup();
    // A long name stops short of the remove button; hovering it shows it whole.
    {
      FontScope font(FontFace::Sans, 12.0f);
      ImGui::PushStyleColor(ImGuiCol_Text, kRowName);
      fitted_label(clip.name, text_width);
      ImGui::PopStyleColor();
    }
    hover_text(clip.name);
    const ClipLine line = clip_line(clip, sizes.at(clip.id));
    // The whole line is put together first to measure it. If it fits, the same parts are drawn one
    // by one in their own colours; if not, this string is drawn and cut as one.
    const std::string whole =
        line.count_and_size + (line.after ? " → " + *line.after : std::string()) + (line.mesh ? " · mesh" : "");
    if (anim_draw::mono_arrow_width(whole) > text_width) {
      // Too long for the row: one colour, cut, and whole on hover.
      anim_draw::mono_arrow_label(whole, anim_draw::kCaption, text_width);
    } else {
      anim_draw::sized_text(line.count_and_size, anim_draw::kCaption, 11.0f);
      if (line.after) {
        ImGui::SameLine(0, 0);
        anim_draw::mono_arrow_label(" → ", anim_draw::kCaption);
        ImGui::SameLine(0, 0);
        anim_draw::sized_text(*line.after, kRowAfter, 11.0f);
      }
      if (line.mesh) {
        ImGui::SameLine(0, 0);
        anim_draw::sized_text(" · mesh", kRowAfter, 11.0f);
      }
    }
    // Closes the group so that the name and the detail line count as one item, beside which the
    // button is placed.
    ImGui::EndGroup();
    // Against the frame's inner edge, its margin of 6 inside the panel's.
    align_right(ImGui::CalcTextSize("×").x + ImGui::GetStyle().FramePadding.x * 2 + 6);
    if (ImGui::SmallButton(drawable_text("×").c_str())) removed = clip.id;
    hover_text("Remove");
    // The frame reports a release anywhere inside it, the remove button included, so one click can
    // set both removed and picked.
    if (frame.end()) picked = clip.id;
    ImGui::PopID();
  }
  // A removal wins over the selection its click also made.
  if (removed) close_clip(animations, *removed);
  else if (picked) {
    // The old animation index could lie beyond the new clip's animations, so it goes back to the
    // first.
    animations.selected = *picked;
    animations.animation_index = 0;
    animations.playhead = 0;
    animations.playing = true;
  }
}

void animations_section(AnimationsWorkspace& animations) {
  const ClipEntry* clip = selected_clip(animations);
  if (!clip) {
    section_heading("Animations");
    weak_label("Select a clip to see its animations.");
    return;
  }
  section_heading("Animations · " + clip->name);
  const std::vector<AnimationRow> rows = animation_rows(*clip);
  std::optional<std::uint64_t> picked;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    ImGui::PushID(int(i));
    anim_draw::ListFrame frame("##animation", animations.animation_index == i, ImVec2(6, 3), 4);
    // Both lines stop at the frame's inner edge.
    const float room = ImGui::GetContentRegionAvail().x - 6;
    {
      FontScope font(FontFace::Sans, 12.0f);
      // Measured in the name's font and taken off its room, so the mark still fits behind a cut
      // name. With a room of 200 and a mark of 45, the name gets 155.
      const float added = rows[i].added ? ImGui::CalcTextSize(" · added").x : 0;
      ImGui::PushStyleColor(ImGuiCol_Text, kRowName);
      fitted_label(rows[i].name, room - added);
      ImGui::PopStyleColor();
    }
    if (rows[i].added) {
      ImGui::SameLine(0, 0);
      anim_draw::sized_text(" · added", kRowAfter, 12.0f);
    }
    anim_draw::mono_arrow_label(rows[i].detail, anim_draw::kCaption, room);
    if (frame.end()) picked = i;
    ImGui::PopID();
  }
  // Choosing the animation that is already current also rewinds it and starts it playing.
  if (picked) {
    animations.animation_index = *picked;
    animations.playhead = 0;
    animations.playing = true;
  }
}

void playback_section(AnimationsWorkspace& animations) {
  section_heading("Playback");
  ImGui::BeginDisabled(!selected_clip(animations));
  if (ImGui::Button(animations.playing ? "Pause" : "Play")) animations.playing = !animations.playing;
  ImGui::EndDisabled();
  // A change either way rewinds, so the preview starts over from the head with the new setting.
  if (wrapping_checkbox("Seamless loop preview", animations.seamless)) animations.playhead = 0;
  hover_text(
      "Crossfade the tail into the head in the viewer only — a way to judge a clip that was not authored as a "
      "loop. The Loop fix on the left is what export writes.");
}

}  // namespace

// The order matters within a frame: a rig choice or clip selection made in an upper section is
// already seen by those drawn below it.
void clips_panel(AnimationsWorkspace& animations, const ImagesWorkspace& images, Host& host) {
  begin_side_scroll("##anim_clips_scroll");
  rig_section(animations, images, host);
  clips_section(animations, host);
  animations_section(animations);
  playback_section(animations);
  end_side_scroll();
}

}  // namespace vantolin::ui
