// Tests of the Animations panels drawn in a windowless context: what they show and what their
// controls change.
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vantolin-ui/animations/open_clip.h"
#include "vantolin-ui/animations/rig_model.h"
#include "vantolin-ui/animations/ui/clips_panel.h"
#include "vantolin-ui/animations/ui/fixes_panel.h"
#include "vantolin-ui/animations/ui/layout.h"
#include "vantolin-ui/animations/ui/menu.h"
#include "vantolin-ui/animations/ui/settings_panel.h"
#include "vantolin-ui/animations/ui/texts.h"
#include "vantolin-ui/animations/ui/tracks_panel.h"
#include "vantolin-ui/animations/worker.h"
#include "vantolin-ui/images/worker.h"
#include "vantolin-ui/images/workspace.h"
#include "vantolin-ui/tests/clip_fixture.h"
#include "vantolin-ui/tests/fake_host.h"
#include "vantolin-ui/tests/panel_window.h"

namespace vantolin::ui {
namespace {

using testing::bones;
using testing::clip_glb;
using testing::PanelWindow;

bool has(const std::string& texts, const std::string& text) { return texts.find(text) != std::string::npos; }
// The column captions are drawn a glyph at a time, spaced out.
bool has_caption(std::string texts, const std::string& caption) {
  // Spaces and newlines are removed from both sides, so "WHAT HAPPENED" is looked for as
  // "WHATHAPPENED". The match can therefore run across neighbouring texts, which is why other
  // checks use has().
  std::erase_if(texts, [](char c) { return c == ' ' || c == '\n'; });
  std::string want = caption;
  std::erase(want, ' ');
  return has(texts, want);
}

// The child window whose name holds this label, as Dear ImGui names it inside the panel.
std::string child_named(const char* label) {
  // Returns the first window that matches, by its full name, which Dear ImGui's lookup by name
  // needs. The result is empty until the child has been drawn once, so a frame has to come first.
  for (ImGuiWindow* window : GImGui->Windows)
    if (std::string(window->Name).find(label) != std::string::npos) return window->Name;
  return "";
}

ImGuiID id_in(const std::string& window, std::initializer_list<const char*> labels) {
  return testing::id_in_window(window.c_str(), labels);
}

// The panel is declared last because its callback uses the two members above it. The changed flag
// is cleared before each draw, so a test reads what the last frame reported and nothing older.
struct AnimationFixesPanel : ::testing::Test {
  core::AnimationOptimizeSettings working;
  ClipFixesInputs in;
  PanelWindow panel{[this] {
    in.working = &working;
    in.changed = false;
    clip_fixes_panel(in);
  }};
};

// Without a clip the panel still draws its switches, and a click on one must neither alter the
// record nor report a change.
TEST_F(AnimationFixesPanel, WithoutAClipEveryControlShowsAndNothingChanges) {
  const std::string texts = panel.texts();
  for (const char* label :
       {"Fixes", "Start at zero", "Loop", "Root motion", "Drop scale tracks", "Add a bind-pose animation",
        "Animation only — strip the mesh", "Optimize", "Decimate keyframes", "Quantize rotations",
        "Collapse constant tracks", "Drop dead tracks (bind pose)", "Drop bones the rig lacks", "Reset to defaults"})
    EXPECT_TRUE(has(texts, label)) << label;
  EXPECT_FALSE(has(texts, "Rotation error")) << "decimate is off";
  EXPECT_FALSE(has(texts, "Root bone"));
  EXPECT_TRUE(panel.click(PanelWindow::id({"Start at zero"})));
  EXPECT_FALSE(working.start_at_zero);
  EXPECT_FALSE(in.changed);
}

// Controls that depend on a switch disappear with it but keep their values. The texts also pin the
// units: a position tolerance of 0.002 reads as 0.20% and an angle of 0.3 as 0.30°.
TEST_F(AnimationFixesPanel, BlendSliderAndTolerancesShowOnlyWithTheirSwitch) {
  in.has_clip = true;
  working.loop_fix = core::LoopFix::Blend;
  std::string texts = panel.texts();
  EXPECT_TRUE(has(texts, "Blend over the last"));
  EXPECT_TRUE(has(texts, "20%"));
  EXPECT_TRUE(has(texts, "Blend the tail into the start"));
  working.loop_fix = core::LoopFix::End;
  EXPECT_FALSE(has(panel.texts(), "Blend over the last"));

  working.decimate = true;
  working.rot_deg = 0.3;
  texts = panel.texts();
  EXPECT_TRUE(has(texts, "Rotation error"));
  EXPECT_TRUE(has(texts, "0.30°"));
  EXPECT_TRUE(has(texts, "0.20% of the rig"));
  EXPECT_TRUE(has(texts, "0.005"));
  EXPECT_TRUE(panel.click(PanelWindow::id({"Decimate keyframes"})));
  EXPECT_FALSE(working.decimate);
  EXPECT_TRUE(in.changed);
  EXPECT_FALSE(has(panel.texts(), "Rotation error"));
  EXPECT_EQ(working.rot_deg, 0.3) << "hidden, kept";
}

// The switch is on but has no rig to work with, so it carries a mark and does not react. Once a
// rig is resolved the same click turns it off.
TEST_F(AnimationFixesPanel, ARigDependentSwitchWithoutARigIsInactiveAndStuck) {
  in.has_clip = true;
  working.add_bind_pose = true;
  const std::string texts = panel.texts();
  EXPECT_TRUE(has(texts, "Add a bind-pose animation (inactive)"));
  EXPECT_FALSE(has(texts, "Animation only — strip the mesh (inactive)")) << "off: no mark";
  // Dear ImGui takes the id from the part starting at "###", so the box keeps its id while
  // "(inactive)" comes and goes in the label.
  EXPECT_TRUE(panel.click(PanelWindow::id({"Add a bind-pose animation", "###check"})));
  EXPECT_TRUE(working.add_bind_pose) << "cannot be switched off until a rig is found";
  EXPECT_FALSE(in.changed);
  in.rig_resolved = true;
  EXPECT_FALSE(has(panel.texts(), "(inactive)"));
  EXPECT_TRUE(panel.click(PanelWindow::id({"Add a bind-pose animation", "###check"})));
  EXPECT_FALSE(working.add_bind_pose);
  EXPECT_TRUE(in.changed);
}

TEST_F(AnimationFixesPanel, RootBoneChoicesAndResetClearsThem) {
  in.has_clip = true;
  in.root_name = "hips";
  in.animated_nodes = {"hips", "spine"};
  working.root_motion = core::RootMotion::Lateral;
  std::string texts = panel.texts();
  EXPECT_TRUE(has(texts, "Root bone"));
  EXPECT_TRUE(has(texts, "found: hips"));
  EXPECT_TRUE(has(texts, "Find it — the topmost animated bone"));
  working.root_bone = "spine";
  working.decimate = true;
  texts = panel.texts();
  EXPECT_FALSE(has(texts, "found: hips")) << "a chosen bone needs no finding";
  EXPECT_TRUE(panel.click(PanelWindow::id({"Reset to defaults"})));
  // Compares the whole record, so the reset has to clear the root motion, the chosen bone and the
  // decimate switch together.
  EXPECT_EQ(working, core::AnimationOptimizeSettings{});
  EXPECT_TRUE(in.changed);
}

// Draws the real panels over a workspace whose optimiser runs inline, without worker threads.
// Panels read the workspace afresh in each frame, so a test changes a field and draws again to see
// the effect.
struct AnimationPanels : ::testing::Test {
  AnimationsWorkspace w{AnimationsRemote::run_inline(animations_runner(nullptr)), nullptr};
  ImagesWorkspace images{PipelineRemote::run_inline(pipeline_runner(nullptr, [] { return 0.0; }))};
  core::MessageLog log;
  testing::FakeHost host;

  std::uint64_t open(const std::string& name, std::size_t animations = 1) {
    auto id = open_clip_glb(w, name, "/c/" + name,
                            clip_glb({.nodes = bones(2), .animated = {0, 1}, .animations = animations}), log);
    EXPECT_TRUE(id.ok());
    return id.ok() ? *id : 0;
  }
};

TEST_F(AnimationPanels, TheSettingsHostWithoutAClip) {
  PanelWindow panel([&] { clip_settings_host(w); });
  const std::string texts = panel.texts();
  EXPECT_TRUE(has(texts, "Result"));
  EXPECT_TRUE(has(texts, "Select a clip."));
  EXPECT_FALSE(has(texts, "Apply to all"));
}

// The side panels' default width, and a height that makes their scroll areas show a scroll bar.
const ImVec2 kSidePanel(264, 500);

TEST_F(AnimationPanels, TheSettingsAtTheSidePanelsWidthStayInsideIt) {
  w.selected = open("a.glb");
  w.clips[0].settings.decimate = true;  // the tolerance rows, their values at the right
  PanelWindow panel([&] { clip_settings_host(w); }, kSidePanel);
  // Called once the panel window exists. Widths and wrapping depend on the fonts, so the layout
  // checks need the ones the application uses.
  testing::use_app_fonts();
  panel.frame();  // the scroll bar shows from the second frame on
  const std::string texts = panel.texts();
  EXPECT_TRUE(has(texts, "0.20% of the rig"));
  EXPECT_TRUE(has(texts, "Animation only"));
  const std::string scroll = child_named("##anim_settings_scroll");
  // Half a point is allowed for rounding; anything more means that a row sticks out past the
  // panel's edge.
  EXPECT_LE(testing::reach_past_edge(scroll.c_str()), 0.5f);
}

// A side panel that grows a scrollbar keeps its rows where they were: ticking "Decimate keyframes"
// adds three sliders under the switches, and no switch moves or re-wraps, so a second click lands
// where the pointer aims.
TEST_F(AnimationPanels, TickingDecimateMovesNoSwitchWhenTheScrollbarAppears) {
  // Opened directly and not through open(), because the clip needs a mesh and a skin. It then
  // serves as its own rig, and the switches that depend on a rig are live.
  auto id = open_clip_glb(w, "a.glb", "/c/a.glb",
                          clip_glb({.nodes = bones(2), .animated = {0, 1}, .mesh = true, .skin_joints = {0, 1}}), log);
  ASSERT_TRUE(id.ok());
  w.selected = *id;
  // The draw callback reads this by reference, so a new value resizes the child in the next frame.
  float height = 2000;
  PanelWindow panel(
      [&] {
        // As the side panel holds it: inside its 8-point margins.
        ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(8, 8));
        ImGui::BeginChild("##side", ImVec2(kSidePanel.x, height), false, ImGuiWindowFlags_AlwaysUseWindowPadding);
        ImGui::PopStyleVar();
        clip_settings_host(w);
        ImGui::EndChild();
      },
      ImVec2(kSidePanel.x, 2000));
  testing::use_app_fonts();
  // Draws twice before measuring, so that a change of settings or height has settled in the
  // layout. The height is the span of what was laid out, not that of the visible area.
  const auto content_height = [&] {
    panel.frame();
    panel.frame();
    const ImGuiWindow* scroll = ImGui::FindWindowByName(child_named("##anim_settings_scroll").c_str());
    return scroll->DC.CursorMaxPos.y - scroll->DC.CursorStartPos.y;
  };
  const float without = content_height();
  w.clips[0].settings.decimate = true;
  const float with = content_height();
  ASSERT_GT(with, without + 60) << "the three sliders";
  w.clips[0].settings.decimate = false;
  // Everything fits before the tick; the sliders make it scroll.
  height = (without + with) / 2;
  // The value is not needed; the call draws two frames at the new height before positions are
  // taken.
  content_height();

  const std::string scroll = child_named("##anim_settings_scroll");
  const char* const switches[] = {"Start at zero", "Drop scale tracks", "Decimate keyframes", "Quantize rotations",
                                  "Collapse constant tracks"};
  const char* const rig_switches[] = {"Add a bind-pose animation", "Animation only — strip the mesh",
                                      "Drop dead tracks (bind pose)", "Drop bones the rig lacks"};
  std::vector<ImGuiID> ids;
  for (const char* label : switches) ids.push_back(id_in(scroll, {"anim_fixes", label}));
  // The switches that need a rig have one more id level than the plain ones. The order here
  // matters: index 2 is "Decimate keyframes", and the first five ids belong to the plain switches.
  for (const char* label : rig_switches) ids.push_back(id_in(scroll, {"anim_fixes", label, "###check"}));
  // Down the column of the tick boxes, over the panel's height.
  const auto rows = [&] { return panel.ui().rows_down(24, 0, height); };
  const auto before = rows();
  for (ImGuiID row : ids) ASSERT_TRUE(before.contains(row)) << "every switch is on screen and live";
  const auto [top, bottom] = before.at(ids[2]);
  panel.ui().click_at(ImVec2(24, (top + bottom) / 2));
  ASSERT_TRUE(w.clips[0].settings.decimate);
  // One more frame, so the scroll bar caused by the new sliders is part of the layout being
  // compared.
  panel.frame();
  const ImGuiWindow* window = ImGui::FindWindowByName(scroll.c_str());
  ASSERT_GT(window->ScrollMax.y, 0) << "the panel scrolls now";
  const auto after = rows();
  for (std::size_t i = 0; i < ids.size(); ++i) {
    ASSERT_TRUE(after.contains(ids[i])) << i;
    // Exact equality is intended: a shift of even one point would show that the scroll bar takes
    // width from the rows.
    EXPECT_EQ(after.at(ids[i]), before.at(ids[i])) << (i < 5 ? switches[i] : rig_switches[i - 5]);
  }
}

TEST_F(AnimationPanels, ApplyToAllStoresBothAndLogsOnce) {
  const std::uint64_t a = open("a.glb");
  w.selected = a;
  PanelWindow panel([&] { clip_settings_host(w); });
  std::string texts = panel.texts();
  EXPECT_FALSE(has(texts, "Apply to all")) << "one clip";
  EXPECT_TRUE(has(texts, "Result · a.glb"));
  EXPECT_TRUE(has(texts, "Optimizing…"));
  open("b.glb");
  // Puts the selection back on the first clip after the second was opened, as the panel edits the
  // selected clip and passes its settings on.
  w.selected = a;
  // Written straight into the record, without going through the store step, so the generation has
  // not moved yet and both counts below start from a known value.
  w.clips[0].settings.quantize_rotations = true;
  w.now = 3;
  const std::uint64_t generation_a = w.clips[0].job.generation;
  const std::uint64_t generation_b = w.clips[1].job.generation;
  texts = panel.texts();
  ASSERT_TRUE(has(texts, "Apply to all 2 clips"));
  const std::string scroll = child_named("##anim_settings_scroll");
  ASSERT_TRUE(panel.click(id_in(scroll, {"Apply to all 2 clips"}), scroll.c_str()));
  EXPECT_TRUE(w.clips[1].settings.quantize_rotations);
  // The selected clip is stored again too, which raises its generation by one although its
  // settings are already the ones applied. The log line counts the others only.
  EXPECT_EQ(w.clips[0].job.generation, generation_a + 1) << "stored even when unchanged";
  EXPECT_EQ(w.clips[1].job.generation, generation_b + 1);
  ASSERT_EQ(w.log_lines.size(), 1u);
  EXPECT_EQ(w.log_lines[0].text, "Applied the settings to 1 other clip file.");
}

// Steps one clip through the panel's states: running with no result, a result with a new run under
// way, the filter for changed tracks, and finally at rest.
TEST_F(AnimationPanels, TheTracksPanelStates) {
  const std::uint64_t a = open("a.glb");
  w.selected = a;
  ClipEntry& clip = w.clips[0];
  clip.job.busy = true;
  // As wide as the panel is in a full-size window: the summary whole beside its checkbox.
  PanelWindow panel([&] { tracks_panel(w); }, ImVec2(900, 600));
  std::string texts = panel.texts();
  EXPECT_TRUE(has(texts, "Tracks"));
  EXPECT_TRUE(has(texts, "optimizing…"));
  EXPECT_FALSE(has_caption(texts, "BONE"));

  auto out = std::make_shared<core::AnimationGlbResult>();
  core::ClipReport report;
  // The two tracks differ in status and in the keys left, so the filter has one to keep and one to
  // hide.
  core::TrackReport kept{
      .node_name = "bone0", .path = {core::TargetPath::Translation{}}, .keys_before = 2, .keys_after = 2};
  core::TrackReport dropped = kept;
  dropped.node_name = "bone1";
  dropped.status = core::TrackStatus::Dead;
  dropped.keys_after = 0;
  report.tracks = {kept, dropped};
  out->clip_reports = {report};
  // The clip is still marked busy, so the table of the old result and the notice of a new run must
  // appear together.
  clip.result = ClipResult{ClipRun{clip.settings, std::nullopt}, out, nullptr};
  texts = panel.texts();
  EXPECT_TRUE(has(texts, "Tracks · unnamed"));
  EXPECT_TRUE(has(texts, " · optimizing…"));
  EXPECT_TRUE(has_caption(texts, "BONE"));
  EXPECT_TRUE(has_caption(texts, "WHAT HAPPENED"));
  EXPECT_TRUE(has(texts, "bone1"));
  EXPECT_TRUE(has(texts, "dropped — bind pose"));
  EXPECT_TRUE(has(texts, "0 B"));
  w.changed_only = true;
  texts = panel.texts();
  EXPECT_TRUE(has_caption(texts, "BONE")) << "captions stay";
  EXPECT_FALSE(has(texts, "bone0")) << "kept unchanged is filtered";
  clip.job.busy = false;
  // Cleared together with busy, so that neither a running nor a scheduled run is left to be
  // announced.
  clip.job.due.reset();
  EXPECT_FALSE(has(panel.texts(), "optimizing"));
}

TEST_F(AnimationPanels, TheClipsPanelWithNoClips) {
  PanelWindow panel([&] { clips_panel(w, images, host); });
  const std::string texts = panel.texts();
  for (const char* text : {"Rig", "Skeleton the clips play on", "Find one by its bones", "Clips", "Import clips…",
                           "No clips. Drop a .glb with animation in it anywhere.", "Animations",
                           "Select a clip to see its animations.", "Playback", "Play", "Seamless loop preview"})
    EXPECT_TRUE(has(texts, text)) << text;
}

TEST_F(AnimationPanels, TheClipsPanelAtTheSidePanelsWidthStaysInsideIt) {
  PanelWindow panel([&] { clips_panel(w, images, host); }, kSidePanel);
  testing::use_app_fonts();
  panel.frame();
  EXPECT_TRUE(has(panel.texts(), "No clips. Drop a .glb with animation in"));
  EXPECT_LE(testing::reach_past_edge(child_named("##anim_clips_scroll").c_str()), 0.5f);
  // Checked again with a clip open, since its row brings its own name, sizes and remove button,
  // which could be wider than the empty panel's text.
  open("a.glb");
  panel.frame();
  EXPECT_LE(testing::reach_past_edge(child_named("##anim_clips_scroll").c_str()), 0.5f) << "a clip's row";
}

// A clip's rows in a narrow panel: its name and its line of sizes are cut with "…", each read
// whole on hover.
TEST_F(AnimationPanels, AClipsRowsCutToThePanelAreReadWholeOnHover) {
  const std::string name = "walk_cycle_exported_from_blender_final.glb";
  w.selected = open(name);
  PanelWindow panel([&] { clips_panel(w, images, host); }, ImVec2(140, 900));
  testing::use_app_fonts();
  panel.frame();
  panel.frame();
  // Builds the expected text with the same function and size map that belong to the panel, so the
  // test holds whatever size the generated file has.
  const ClipLine line = clip_line(w.clips[0], after_size_map(w).at(w.clips[0].id));
  const std::string sizes = line.count_and_size + (line.mesh ? " · mesh" : "");
  const std::string scroll = child_named("##anim_clips_scroll");
  for (const std::string& whole : {name, sizes}) {
    const std::optional<ImVec2> at = panel.ui().hover_showing(scroll, whole);
    ASSERT_TRUE(at) << whole << ": no hover shows it whole";
    // Looks one line height above and below the hover point, which limits the check to the row in
    // question. There the whole text must be missing and "…" present, while the tooltip shows it
    // in full.
    const float line_height = ImGui::GetTextLineHeight();
    const std::string drawn =
        testing::drawn_in_band(ImGui::FindWindowByName(scroll.c_str()), at->y - line_height, at->y + line_height);
    EXPECT_EQ(drawn.find(testing::inked(whole)), std::string::npos) << drawn;
    EXPECT_NE(drawn.find("…"), std::string::npos) << drawn;
  }
}

TEST_F(AnimationPanels, ARemovalBeatsTheSelectionItsClickMade) {
  const std::uint64_t a = open("a.glb");
  const std::uint64_t b = open("b.glb", 2);
  w.selected = a;
  // Playback is off and the first clip selected, so a click that wrongly counted as a selection
  // would show in either value.
  w.playing = false;
  PanelWindow panel([&] { clips_panel(w, images, host); });
  std::string texts = panel.texts();
  EXPECT_TRUE(has(texts, "1 animation · "));
  EXPECT_TRUE(has(texts, "2 animations · "));
  EXPECT_TRUE(has(texts, "Animations · a.glb"));
  const std::string scroll = child_named("##anim_clips_scroll");
  // The second clip's "×" lies inside its frame: the click removes it and selects nothing.
  const ImGuiID remove = [&] {
    const ImGuiWindow* window = ImGui::FindWindowByName(scroll.c_str());
    ImGuiID id = window->ID;
    const int key = int(b);
    id = ImHashData(&key, sizeof key, id);
    id = ImHashStr("##clip", 0, id);
    return ImHashStr("×", 0, id);
  }();
  ASSERT_TRUE(panel.click(remove, scroll.c_str()));
  ASSERT_EQ(w.clips.size(), 1u);
  EXPECT_EQ(w.selected, a);
  EXPECT_FALSE(w.playing);

  // A click on the row itself selects it and plays from the start.
  w.selected.reset();
  // Moved off zero so that the reset to the start can be seen after the click.
  w.playhead = 1;
  const std::optional<ImVec2> button = panel.ui().locate(scroll, id_in(scroll, {"Import clips…"}));
  ASSERT_TRUE(button);
  bool selected = false;
  // The first row lies under the button: step down until a click selects it.
  for (float y = button->y + 8; y < button->y + 80 && !selected; y += 4) {
    panel.ui().click_at(ImVec2(button->x + 20, y));
    selected = w.selected == a;
  }
  EXPECT_TRUE(selected);
  EXPECT_EQ(w.playhead, 0);
  EXPECT_TRUE(w.playing);
  EXPECT_EQ(w.animation_index, 0u);
}

TEST_F(AnimationPanels, AClosedImageShowsTheDefaultAndKeepsTheChoice) {
  // The same value keys the rig list, the loaded models and the texture choices, so all of them
  // have to use this kind and id for the panel to join them.
  const RigSource rig{RigSource::Kind::Model, 3};
  w.rigs.push_back(indexed_rig(rig, "hero.glb", {"bone0"}, true));
  w.rig_choice = rig;  // no clip selected: the chosen rig is still resolved
  auto model = std::make_shared<RigModel>();
  model->texture_slots = {"baseColor"};
  w.rig_models[rig] = RigLoad{RigLoad::State::Loaded, model};
  images.entries.push_back(ImageEntry{.id = 5, .name = "skin.png"});
  w.texture_choices[rig]["baseColor"] = 5;
  PanelWindow panel([&] { clips_panel(w, images, host); });
  std::string texts = panel.texts();
  EXPECT_TRUE(has(texts, "Textures · hero.glb"));
  EXPECT_TRUE(has(texts, "skin.png"));
  EXPECT_TRUE(has(texts, "Preview only:"));
  // Closes the image without touching the choice that refers to it. The label falls back to the
  // default while the stored id remains 5.
  images.entries.clear();
  texts = panel.texts();
  EXPECT_FALSE(has(texts, "skin.png"));
  EXPECT_TRUE(has(texts, "As in Models"));
  EXPECT_EQ(w.texture_choices[rig].at("baseColor"), 5u) << "the choice stays";
}

TEST_F(AnimationPanels, TopPutsAPannedCameraBackAboveTheOriginOnlyOnceTheRigIsReady) {
  ViewerState viewer;
  bool ready = false;
  PanelWindow panel([&] { animations_view_controls(ready, viewer); }, ImVec2(1400, 200));
  panel.frame();
  // The pan takes effect with the step that follows. The assertion below makes sure the target
  // really left the origin, or the later checks would prove nothing.
  viewer.camera.pan(40, 25, 400);
  viewer.camera.step();
  const CompareCamera panned = viewer.camera;
  ASSERT_NE(panned.target, (std::array<double, 3>{0, 0, 0}));
  const ImGuiID top = PanelWindow::id({"animations_view_controls", "Top"});
  panel.click(top);  // disabled until the rig is ready
  EXPECT_EQ(viewer.camera.target, panned.target);
  ready = true;
  panel.frame();
  EXPECT_TRUE(panel.click(top));
  EXPECT_EQ(viewer.camera.eye, (std::array<double, 3>{0, 1.8, 0.9}));
  EXPECT_EQ(viewer.camera.target, (std::array<double, 3>{0, 0, 0}));
  // A leftover pan speed would carry the view away again after the jump, so the button has to
  // clear it together with the position.
  EXPECT_EQ(viewer.camera.pan_velocity, (std::array<double, 3>{0, 0, 0}));
  EXPECT_TRUE(panel.click(PanelWindow::id({"animations_view_controls", "Toggle"})));
  EXPECT_EQ(viewer.hold_mode, 1);
  EXPECT_TRUE(panel.click(PanelWindow::id({"animations_view_controls", "Wireframe"})));
  EXPECT_EQ(viewer.render_mode, RenderMode::Wireframe);
}

TEST_F(AnimationPanels, ThePlaybackStripWithoutAClip) {
  PanelWindow panel([&] { playback_strip(w); }, ImVec2(800, 60));
  panel.frame();
  // With no clip both the time and the length read zero; opening one gives the length of 1.00 s.
  EXPECT_TRUE(has(panel.texts(), "0.00 / 0.00 s"));
  const std::uint64_t a = open("a.glb");
  w.selected = a;
  const std::string texts = panel.texts();
  EXPECT_TRUE(has(texts, "0.00 / 1.00 s"))
      << "[" << texts << "] " << playback_length(w) << " " << bool(w.clips[0].preview_clips);
  EXPECT_TRUE(panel.click(PanelWindow::id({"##anim_play"})));
  EXPECT_FALSE(w.playing);
}

// A length Dear ImGui cannot take as a slider's end (it aborts) still draws the strip.
TEST_F(AnimationPanels, ThePlaybackStripTakesAnyLength) {
  const std::uint64_t a = open("a.glb");
  w.selected = a;
  PanelWindow panel([&] { playback_strip(w); }, ImVec2(800, 60));
  panel.frame();
  // The loop below dereferences the preview list, so the test stops here if it is missing.
  ASSERT_TRUE(w.clips[0].preview_clips);
  const double kInf = std::numeric_limits<double>::infinity();
  struct Case {
    double duration;
    const char* readout;
  };
  // Infinity is shown as such, the largest double by its digits, of which the leading ones are
  // enough to match, and a length that is not a number counts as 0.
  const Case cases[] = {{kInf, "/ inf s"},
                        {std::numeric_limits<double>::max(), "/ 179769313486231570"},
                        {std::numeric_limits<double>::quiet_NaN(), "/ 0.00 s"}};
  for (const Case& c : cases) {
    // Copies the shared list, changes the length and stores a new one, since the stored list is
    // const and cannot be edited in place.
    auto clips = *w.clips[0].preview_clips;
    clips[0].duration = c.duration;
    w.clips[0].preview_clips = std::make_shared<const std::vector<PreviewClip>>(std::move(clips));
    EXPECT_TRUE(has(panel.texts(), c.readout)) << c.duration;
  }
}

}  // namespace
}  // namespace vantolin::ui
