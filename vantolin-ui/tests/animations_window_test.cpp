// The Animations screen drawn whole in a windowless context at the window sizes people use, down
// to the least the window allows, with a clip of a long name walking a skinned leg: the 3D view
// keeps the larger share of the height, the tracks header's summary never runs under its
// checkbox, the columns that tell what happened to a track stay in view, and the first draw
// frames everything the clip reaches in the view it is drawn in.
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include "vantolin-ui/animations/preview_draw.h"
#include "vantolin-ui/app/lib.h"
#include "vantolin-ui/shell/workspaces.h"
#include "vantolin-ui/tests/fake_host.h"
#include "vantolin-ui/tests/framing_fixture.h"
#include "vantolin-ui/tests/headless_imgui.h"
#include "vantolin-ui/tests/imgui_driver.h"
#include "vantolin-ui/tests/window_sizes.h"
#include "vantolin-ui/view3d/framing.h"
#include "vantolin-ui/widgets/fonts.h"

namespace vantolin::ui {
namespace {

// Long enough that the summary outgrows the header of a narrow window.
constexpr const char* kClipName = "mocap_subject_01_trial_01_playground_forward_jumps";

const ImGuiWindow* window_named(std::string_view part) {
  for (const ImGuiWindow* window : GImGui->Windows)
    if (window->WasActive && std::string_view(window->Name).find(part) != std::string_view::npos) return window;
  return nullptr;
}

// Where the glyph `c` of the font was drawn in the window last frame: each quad's top left and
// bottom right corners, told apart from other fonts' and shapes' by their atlas coordinates.
std::vector<ImRect> glyph_quads(const ImGuiWindow& window, const ImFont& font, ImWchar c) {
  std::vector<ImRect> quads;
  const ImFontGlyph* glyph = font.FindGlyphNoFallback(c);
  if (glyph == nullptr) return quads;
  const ImDrawList& list = *window.DrawList;
  for (int i = 0; i + 3 < list.VtxBuffer.Size; ++i) {
    const ImDrawVert& v = list.VtxBuffer[i];
    if (v.uv.x != glyph->U0 || v.uv.y != glyph->V0) continue;
    for (int j = i + 1; j < std::min(i + 4, list.VtxBuffer.Size); ++j)
      if (list.VtxBuffer[j].uv.x == glyph->U1 && list.VtxBuffer[j].uv.y == glyph->V1)
        quads.push_back(ImRect(v.pos, list.VtxBuffer[j].pos));
  }
  return quads;
}

class AnimationsWindow : public ::testing::TestWithParam<ImVec2> {
 protected:
  void SetUp() override {
    context = testing::create_headless_imgui(GetParam());
    testing::use_app_fonts();
    app = std::make_unique<App>(
        start_with_workspaces(AppStart{.spawn_workers = false, .clock = [this] { return now; }}), context);
    ASSERT_TRUE(app->openers.clip(*app, testing::walking_leg_glb(kClipName), "leg.glb", "/c/leg.glb"));
    app->workspace = Workspace::Animations;
    for (int i = 0; i < 20; ++i) draw();
    ASSERT_TRUE(app->animations.clips.front().result) << "the clip's optimisation has answered";
  }
  void TearDown() override {
    app.reset();
    ImGui::DestroyContext(context);
  }
  void draw() {
    now += 0.1;
    ImGui::NewFrame();
    app->update(host);
    ImGui::Render();
  }

  double now = 0;
  ImGuiContext* context = nullptr;
  std::unique_ptr<App> app;
  testing::FakeHost host;
};

TEST_P(AnimationsWindow, TheViewKeepsTheLargerShareAndTheTracksScrollInWhatIsLeft) {
  const ImGuiWindow* view = ImGui::FindWindowByName("##anim_centre");
  const ImGuiWindow* tracks = ImGui::FindWindowByName("##anim_tracks");
  ASSERT_TRUE(view && tracks);
  EXPECT_GE(view->Size.y, tracks->Size.y) << "the view is " << view->Size.y << " points tall";
  // Their header, the column heads and two rows, and all 210 points where the window has room.
  EXPECT_GE(tracks->Size.y, 100);
  if (GetParam().y >= 900) {
    EXPECT_EQ(tracks->Size.y, 210);
  }
  // The light overlay stands inside the view.
  const ImGuiWindow* lights = window_named("##anim_lights");
  ASSERT_TRUE(lights);
  EXPECT_LE(lights->Pos.y + lights->Size.y, view->Pos.y + view->Size.y);
}

TEST_P(AnimationsWindow, TheSummaryNeverRunsUnderTheChangedOnlyBox) {
  const ImGuiWindow* tracks = ImGui::FindWindowByName("##anim_tracks");
  ASSERT_TRUE(tracks);
  float height = 0;
  ImGui::NewFrame();
  {
    FontScope font(FontFace::Sans, 11.0f);
    height = ImGui::GetFrameHeight();
  }
  ImGui::EndFrame();
  // The box's left edge, met going left along the header's row from the panel's right end.
  testing::UiDriver ui([this] {
    now += 0.1;
    app->update(host);
  });
  const ImGuiID box = testing::id_in_window("##anim_tracks", "Changed only");
  const float row = tracks->Pos.y + 5 + height / 2;
  std::optional<float> left;
  for (float x = tracks->Pos.x + tracks->Size.x - 2; x > tracks->Pos.x; x -= 1) {
    ui.move_to(ImVec2(x, row));
    ui.frame();
    if (GImGui->HoveredId == box) left = x;
    else if (left) break;
  }
  ASSERT_TRUE(left) << "the box is in the header's row";
  ui.move_to(ImVec2(0, 0));
  ui.frame();
  // No glyph of the 11-point face (the summary's) inside the box's square.
  const ImFont& sans = *app_font(FontFace::Sans, 11.0f);
  const std::string summary_letters = std::string(kClipName) + "Tracks·0123456789 tracks, keys B()−";
  int glyphs = 0;
  for (const char c : summary_letters)
    for (const ImRect& quad : glyph_quads(*tracks, sans, ImWchar(c))) {
      if (quad.Max.y < row - height || quad.Min.y > row + height) continue;
      ++glyphs;
      EXPECT_FALSE(quad.Max.x > *left && quad.Min.x < *left + height)
          << "'" << c << "' at x " << quad.Min.x << " under the box from " << *left;
    }
  EXPECT_GT(glyphs, 10) << "the summary is drawn";
}

TEST_P(AnimationsWindow, TheColumnsThatTellWhatHappenedStayInView) {
  const ImGuiWindow* table = window_named("##anim_tracks_scroll");
  ASSERT_TRUE(table);
  const ImFont& caption = *app_font(FontFace::Sans, 10.0f);
  const ImRect seen = table->InnerClipRect;
  const auto in_view = [&](ImWchar c) {
    const std::vector<ImRect> quads = glyph_quads(*table, caption, c);
    return quads.size() == 1 && quads[0].Min.x >= seen.Min.x && quads[0].Max.x <= seen.Max.x;
  };
  EXPECT_TRUE(in_view('K')) << "KEYS";
  EXPECT_TRUE(in_view('W')) << "WHAT HAPPENED, from its start";
  EXPECT_TRUE(in_view('D')) << "to its end";
}

TEST_P(AnimationsWindow, NothingTheClipReachesLeavesTheView) {
  AnimationsWorkspace& animations = app->animations;
  ASSERT_TRUE(animations.viewer.pixel_size);
  const auto [width, height] = *animations.viewer.pixel_size;
  const double aspect = double(width) / std::max(height, 1u);
  double most = 0;
  for (double t = 0; t <= 3; t += 0.25) {
    animations.playhead = t;
    const std::optional<ClipDraw> shown = prepare_clip_draw(animations, &app->images);
    ASSERT_TRUE(shown);
    for (const auto& side : {shown->before, shown->after}) {
      const std::optional<Bounds> drawn = drawn_bounds(*side);
      ASSERT_TRUE(drawn);
      const CompareCamera& camera = animations.viewer.camera;
      const double fill =
          testing::box_fill(compare_look_at(camera.eye, camera.target), compare_projection(aspect), *drawn);
      EXPECT_LE(fill, 1) << "t " << t;
      most = std::max(most, fill);
    }
  }
  EXPECT_GT(most, kFrameFill - 0.05) << "fitted to the view, not left at a distance of its own";
}

INSTANTIATE_TEST_SUITE_P(WindowSizes, AnimationsWindow, testing::window_sizes(), testing::window_size_name);

}  // namespace
}  // namespace vantolin::ui
