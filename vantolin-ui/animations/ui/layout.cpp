// The Animations workspace's screen.
#include "vantolin-ui/animations/ui/layout.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <imgui.h>

#include "foundation/number_text.h"
#include "vantolin-ui/animations/preview_draw.h"
#include "vantolin-ui/animations/ui/clips_panel.h"
#include "vantolin-ui/animations/ui/draw.h"
#include "vantolin-ui/animations/ui/settings_panel.h"
#include "vantolin-ui/animations/ui/texts.h"
#include "vantolin-ui/animations/ui/tracks_panel.h"
#include "vantolin-ui/app/lib.h"
#include "vantolin-ui/models/ui/models_screen.h"
#include "vantolin-ui/panels/rows.h"
#include "vantolin-ui/view3d/viewer_state.h"
#include "vantolin-ui/widgets/drawn_text.h"
#include "vantolin-ui/widgets/fonts.h"

namespace vantolin::ui {

using anim_draw::rgb;

namespace {

// Divides the Animations workspace into panels each frame and draws the totals, the playback
// strip, the preview and its light controls. animations_workspace_ui takes the side and centre
// rectangles from side_panels, cuts the centre up with animations_centre and opens one panel for
// each part. The parts work on the same app.animations. The playback strip runs before the view,
// so the preview is prepared from a workspace that already holds this frame's play, pause and
// scrub changes. The totals bar is a separate top panel with its own entry point.
constexpr float kTracksHeight = 210;
constexpr float kTracksLeast = 100;  // the header, the column heads, two rows and the scrollbar
constexpr float kViewShare = 0.6f;
constexpr float kStripHeight = 34;  // the 22-point play button and the strip's margins

void totals_column(const char* caption, const std::string& line) {
  // The group makes the caption and its line one item, so the caller's SameLine puts the next
  // column beside both.
  ImGui::BeginGroup();
  anim_draw::sized_text(caption, rgb(138, 180, 255), 11.0f);
  anim_draw::sized_text(line, anim_draw::kMain, 12.0f);
  ImGui::EndGroup();
}

void play_button(AnimationsWorkspace& animations, bool enabled) {
  // The button is painted after EndDisabled, outside ImGui's own dimming, so the disabled look has
  // to be made here.
  const float opacity = enabled ? 1.0f : 0.4f;
  // Read before the button is laid out, since that moves the cursor. The shapes are then painted
  // over the invisible click area, and the two sizes of 34 by 22 must agree.
  const ImVec2 at = ImGui::GetCursorScreenPos();
  ImGui::BeginDisabled(!enabled);
  const bool clicked = ImGui::InvisibleButton("##anim_play", ImVec2(34, 22));
  ImGui::EndDisabled();
  anim_draw::hover_text(animations.playing ? "Pause" : "Play");
  ImDrawList* draw = ImGui::GetWindowDrawList();
  auto faded = [&](int r, int g, int b) {
    return ImGui::GetColorU32(ImVec4(r / 255.0f * opacity, g / 255.0f * opacity, b / 255.0f * opacity, opacity));
  };
  draw->AddRectFilled(at, ImVec2(at.x + 34, at.y + 22), faded(42, 45, 54), 6);
  draw->AddRect(at, ImVec2(at.x + 34, at.y + 22), faded(58, 61, 71), 6, 0, 1);
  // The middle of the 34 by 22 button, from which both icons are measured.
  const ImVec2 c(at.x + 17, at.y + 11);
  const ImU32 icon = faded(230, 230, 230);
  if (animations.playing) {
    draw->AddRectFilled(ImVec2(c.x - 3.5f, c.y - 5), ImVec2(c.x - 1, c.y + 5), icon, 1);
    draw->AddRectFilled(ImVec2(c.x + 1.5f, c.y - 5), ImVec2(c.x + 4, c.y + 5), icon, 1);
  } else {
    draw->AddTriangleFilled(ImVec2(c.x - 3.5f, c.y - 5.5f), ImVec2(c.x + 5, c.y), ImVec2(c.x - 3.5f, c.y + 5.5f), icon);
  }
  // Toggled after the icon is drawn, so the new icon shows on the next frame.
  if (clicked && enabled) animations.playing = !animations.playing;
}

void centred_message(PanelRect r, const std::string& text) {
  FontScope font(FontFace::Sans, 14.0f);
  const std::string shown = drawable_text(text);
  // Leaves 24 points at either side: a 500-point panel wraps at 452. Below a width of 148 the wrap
  // stays at 100, and the text may then reach past the panel.
  const float wrap = std::max(100.0f, r.width() - 48);
  // Measured with the font and wrap width used for drawing; a difference in either would put the
  // block off centre.
  const ImVec2 size = ImGui::CalcTextSize(shown.c_str(), nullptr, false, wrap);
  // Painted straight into the draw list, so it takes no layout space. Rounding puts the text on
  // whole coordinates, which keeps the glyphs sharp.
  ImGui::GetWindowDrawList()->AddText(
      ImGui::GetFont(), ImGui::GetFontSize(),
      ImVec2(std::round((r.min.x + r.max.x - size.x) / 2), std::round((r.min.y + r.max.y - size.y) / 2)),
      ImGui::GetColorU32(anim_draw::kNote), shown.c_str(), nullptr, wrap);
}

void light_row(const char* label, double& value, double maximum, double step) {
  // Both rows use "##light", so the label has to tell their sliders apart.
  ImGui::PushID(label);
  {
    FontScope font(FontFace::Sans, 11.0f);
    const ImVec2 at = ImGui::GetCursorPos();
    ImGui::TextUnformatted(label);
    // Goes back up to the label's line, 52 points from its start, so the sliders line up whatever
    // the label's length.
    ImGui::SetCursorPos(ImVec2(at.x + 52, at.y));
  }
  // The slider edits a copy and only a snapped value is stored, so the setting is untouched until
  // the slider moves.
  double t = value;
  const double minimum = 0;
  ImGui::SetNextItemWidth(110);
  if (ImGui::SliderScalar("##light", ImGuiDataType_Double, &t, &minimum, &maximum, "", ImGuiSliderFlags_AlwaysClamp))
    value = snap_to_step(t, step);
  ImGui::SameLine();
  anim_draw::sized_text(core::js_to_fixed(value, 2), anim_draw::kMain, 11.0f);
  ImGui::PopID();
}

void light_overlay(ViewerState& viewer, PanelRect view) {
  // Placed 10 points in and 42 down from the view's corner. The caller draws this after the model
  // viewer, so the box lies over the picture.
  ImGui::SetCursorScreenPos(ImVec2(view.min.x + 10, view.min.y + 42));
  ImGui::PushStyleColor(ImGuiCol_ChildBg, rgb(17, 18, 21, 209));
  ImGui::PushStyleColor(ImGuiCol_Border, rgb(42, 44, 51));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(10, 8));
  ImGui::PushStyleVar(ImGuiStyleVar_ChildRounding, 8);
  ImGui::PushStyleVar(ImGuiStyleVar_ChildBorderSize, 1);
  if (ImGui::BeginChild("##anim_lights", ImVec2(230, 58), true, ImGuiWindowFlags_NoScrollbar)) {
    const LightRange range = light_range(viewer.shading);
    // Each shading mode has its own pair, sun first and ambient second. The reference lets the
    // rows write into the current mode's pair and leaves the others alone.
    std::array<double, 2>& pair = viewer.lights[std::size_t(viewer.shading)];
    light_row("Sun", pair[0], range.sun_max, range.sun_step);
    light_row("Ambient", pair[1], range.ambient_max, range.ambient_step);
  }
  // ImGui requires EndChild even when BeginChild returns false, so it stands outside the if.
  ImGui::EndChild();
  ImGui::PopStyleVar(3);
  ImGui::PopStyleColor(2);
}

}  // namespace

void animations_totals_bar(const AnimationsWorkspace& animations) {
  const TotalsTexts texts = totals_texts(clip_totals(animations));
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(24, ImGui::GetStyle().ItemSpacing.y));
  totals_column("BEFORE", texts.before);
  ImGui::SameLine();
  totals_column("AFTER", texts.after);
  // The right block is as wide as the longer of its two lines. Each is measured at the size it is
  // drawn in below, 12 and 11 points.
  float width = 0;
  {
    FontScope font(FontFace::Sans, 12.0f);
    width = ImGui::CalcTextSize(drawable_text(texts.size).c_str()).x;
  }
  {
    FontScope font(FontFace::Sans, 11.0f);
    width = std::max(width, ImGui::CalcTextSize(drawable_text(texts.keys).c_str()).x);
  }
  // Starts the block its own width before the content's right edge: an edge at 900 and a width of
  // 140 put it at 760.
  ImGui::SameLine(std::max(ImGui::GetCursorPosX(), ImGui::GetWindowContentRegionMax().x - width));
  ImGui::BeginGroup();
  anim_draw::sized_text(texts.size, anim_draw::kSecondary, 12.0f);
  anim_draw::sized_text(texts.keys, anim_draw::kSecondary, 11.0f);
  ImGui::EndGroup();
  ImGui::PopStyleVar();
}

void playback_strip(AnimationsWorkspace& animations) {
  const bool has_clip = selected_clip(animations) != nullptr;
  // Without a clip the length is 0, which also disables the timeline below.
  const double length = has_clip ? playback_length(animations) : 0;
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(10, ImGui::GetStyle().ItemSpacing.y));
  play_button(animations, has_clip);
  ImGui::SameLine();
  // What the 110-point readout and one 10-point gap leave: 500 points give a slider of 380. Both
  // numbers repeat the cell width and item spacing used in this function and must change with
  // them.
  const float slider = std::max(40.0f, ImGui::GetContentRegionAvail().x - 110 - 10);
  double t = animations.playhead;
  ImGui::BeginDisabled(!(has_clip && length > 0));
  ImGui::SetNextItemWidth(slider);
  // Centres the slider on the 22-point play button: a frame height of 18 moves it down by 2.
  ImGui::SetCursorPosY(ImGui::GetCursorPosY() + (22 - ImGui::GetFrameHeight()) / 2);
  // The floor of 0.001 keeps the range from being empty when the length is 0.
  const bool moved = finite_slider("##anim_timeline", t, 0, std::max(length, 0.001));
  // Has to be asked before another item is added, as it refers to the last one.
  const bool held = ImGui::IsItemActive();
  ImGui::EndDisabled();
  // Called whether or not the slider is held, so the workspace also learns when a hold ends. A
  // position is passed only when the slider moved, snapped to a thousandth. The readout comes
  // after this call and so shows the playhead it leaves.
  scrub_step(animations, held, moved ? std::optional(snap_to_step(t, 0.001)) : std::nullopt, length);
  ImGui::SameLine();
  sized_cell(110, CellDirection::RightToLeft,
             [&] { anim_draw::sized_text(time_readout(animations.playhead, length), anim_draw::kSecondary, 11.0f); });
  ImGui::PopStyleVar();
}

void animations_preview_view(App& app, PanelRect rect) {
  AnimationsWorkspace& animations = app.animations;
  if (animations.clips.empty()) {
    centred_message(rect, preview_message(animations));
    return;
  }
  // Can come back empty although clips are open; the message below then takes the view's place.
  if (std::optional<ClipDraw> draw = prepare_clip_draw(animations, &app.images)) {
    // Done before the viewer is drawn, so whatever it changes in the workspace's viewer counts in
    // this frame.
    frame_new_rig(animations, *draw);
    model_viewer("##anim_viewer", animations.viewer, rect.min, rect.max, draw->before, draw->after, draw->before_lines,
                 draw->after_lines, app.view3d.get());
    light_overlay(animations.viewer, rect);
    return;
  }
  centred_message(rect, preview_message(animations));
}

void animations_top_strip(App& app) {
  begin_top_panel("##anim_top", 20, rgb(22, 24, 29), ImVec2(14, 8));
  animations_totals_bar(app.animations);
  end_top_panel();
}

AnimationsCentre animations_centre(PanelRect centre) {
  // A height of 800 leaves 766 below the strip, and 40% of that is 306, so the tracks stop at 210
  // and the view gets 556. A height of 400 gives tracks of 146 and a view of 220. At 200 the
  // tracks are held at 100 and the view keeps 66. At 120 only 86 is left, so the outer min gives
  // it all to the tracks and the view is empty.
  const float below_strip = std::max(0.0f, centre.height() - kStripHeight);
  const float tracks_height =
      std::min(below_strip, std::clamp(below_strip * (1 - kViewShare), kTracksLeast, kTracksHeight));
  AnimationsCentre c;
  // Built from the bottom up, each top edge held at the centre's own top, so a very short window
  // gives empty rectangles and not inverted ones.
  c.tracks = {ImVec2(centre.min.x, std::max(centre.min.y, centre.max.y - tracks_height)), centre.max};
  c.strip = {ImVec2(centre.min.x, std::max(centre.min.y, c.tracks.min.y - kStripHeight)),
             ImVec2(centre.max.x, c.tracks.min.y)};
  c.view = {centre.min, ImVec2(centre.max.x, c.strip.min.y)};
  return c;
}

void animations_workspace_ui(App& app, Host& host) {
  AnimationsWorkspace& animations = app.animations;
  const SidePanelLayout layout = side_panels("##anim", work_area(app.console.height), kAnimationsCentreLeast);
  begin_panel("##anim_settings", layout.left, ImVec2(8, 8), ImGuiWindowFlags_NoScrollbar);
  clip_settings_host(animations);
  end_panel();
  begin_panel("##anim_clips", layout.right, ImVec2(8, 8), ImGuiWindowFlags_NoScrollbar);
  clips_panel(animations, app.images, host);
  end_panel();
  // Bound by position, so the names must follow the field order of AnimationsCentre.
  const auto [view, strip, tracks] = animations_centre(layout.centre);
  begin_panel("##anim_tracks", tracks, ImVec2(0, 0), ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
  ImDrawList* draw = ImGui::GetWindowDrawList();
  // Painted before the panel's contents, because a draw list paints in the order it is filled.
  draw->AddRectFilled(tracks.min, tracks.max, ImGui::GetColorU32(rgb(18, 19, 23)));
  draw->AddRect(tracks.min, tracks.max, ImGui::GetColorU32(rgb(42, 44, 51)), 0, 0, 1);
  tracks_panel(animations);
  end_panel();
  begin_panel("##anim_playback", strip, ImVec2(12, 6),
              ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
  // Fetched again because each window has its own draw list.
  draw = ImGui::GetWindowDrawList();
  draw->AddRectFilled(strip.min, strip.max, ImGui::GetColorU32(rgb(22, 24, 29)));
  draw->AddRect(strip.min, strip.max, ImGui::GetColorU32(rgb(42, 44, 51)), 0, 0, 1);
  playback_strip(animations);
  end_panel();
  begin_panel("##anim_centre", view, ImVec2(0, 0), ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
  ImGui::GetWindowDrawList()->AddRectFilled(view.min, view.max, ImGui::GetColorU32(rgb(20, 22, 27)));
  animations_preview_view(app, view);
  end_panel();
  side_panel_splitters("##anim", layout);
}

}  // namespace vantolin::ui
