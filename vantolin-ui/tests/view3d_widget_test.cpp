// The single 3D view widget driven headless: orbit, pan, zoom, picking on the press, the frame
// it hands the renderer, and nothing drawn without one.
#include "vantolin-ui/view3d/widget.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "vantolin-ui/tests/headless_imgui.h"
#include "vantolin-ui/tests/view3d_fixture.h"
#include "vantolin-ui/view3d/picking.h"

namespace vantolin::ui {
namespace {

// Stands in for the renderer. Each add_view call appends one callback command to the draw list and
// keeps the frame it was given, so a test can check both that something was queued and what it
// contained.
class RecordingPort final : public View3dPort {
 public:
  void add_view(ImDrawList& list, SingleViewFrame frame) override {
    // ImDrawCallback_ResetRenderState is a non-null marker value, which is enough for the fixture
    // to count the command. The tests have no backend that would act on it.
    list.AddCallback(ImDrawCallback_ResetRenderState, nullptr);
    frames.push_back(std::move(frame));
  }
  void prepare(const ImDrawData&) override {}
  std::vector<SingleViewFrame> frames;
};

// The view is 400 by 300 points with its centre at (300, 200). Pointer positions, the expected
// rect and the aspect ratio in the tests below all follow from these two corners.
const ImVec2 kMin{100, 50};
const ImVec2 kMax{500, 350};

// Owns one ImGui context per test and keeps the view state across frames, so a drag can be played
// as a series of press() and frame() calls. A button change is seen by the widget at the next
// frame() call.
class View3dWidgetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    context_ = testing::create_headless_imgui(ImVec2(800, 600));
    state_.viewer_id = next_viewer_id();
    // The expected zoom distances start from this value.
    state_.camera.distance = 4;
  }
  void TearDown() override { ImGui::DestroyContext(context_); }

  // One frame of the view with the pointer at `at`.
  View3dResponse frame(ImVec2 at, View3dPort* port = nullptr, std::optional<std::uint64_t> selected = {}) {
    // The position has to be set before NewFrame, which works out hovering and pointer movement
    // from it.
    ImGui::GetIO().MousePos = at;
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(800, 600));
    ImGui::Begin("view", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove);
    // A null port is replaced by the recording one here, so a test that wants no renderer must
    // call the widget itself.
    const View3dResponse response = view3d_widget("##view3d", state_, kMin, kMax, selected, port ? port : &port_);
    ImGui::End();
    ImGui::Render();
    // Recounted after Render for this frame alone, by looking for commands that carry a user
    // callback.
    commands_ = 0;
    for (int i = 0; i < ImGui::GetDrawData()->CmdListsCount; ++i)
      for (const ImDrawCmd& cmd : ImGui::GetDrawData()->CmdLists[i]->CmdBuffer)
        commands_ += cmd.UserCallback != nullptr;
    return response;
  }
  void press(int button, bool down) { ImGui::GetIO().MouseDown[button] = down; }

  ImGuiContext* context_ = nullptr;
  View3dState state_;
  RecordingPort port_;
  int commands_ = 0;
};

TEST_F(View3dWidgetTest, PrimaryDragOrbitsAndPitchStopsAtItsLimit) {
  // ImGui finds the hovered window from windows that already exist, so the first frame creates the
  // window and a second at the same spot lets hovering settle before the press.
  frame({300, 200});
  frame({300, 200});
  press(0, true);
  frame({300, 200});
  // While a drag runs, the field holds the index of the button that started it. It goes back to
  // 255 on release.
  EXPECT_EQ(state_.drag, 0);
  // The pointer moves by (10, -5). At 0.008 radians per point that gives a yaw of -0.08 and a
  // pitch of -0.04.
  frame({310, 195});
  EXPECT_NEAR(state_.camera.yaw, -0.08, 1e-12);
  EXPECT_NEAR(state_.camera.pitch, -0.04, 1e-12);
  // Far outside the view the drag goes on, and the pitch stops.
  frame({700, 590});
  EXPECT_EQ(state_.camera.pitch, kPitchLimit);
  EXPECT_NEAR(state_.camera.yaw, -0.08 - 0.008 * 390, 1e-9);  // never wrapped
  press(0, false);
  // The release frame keeps the pointer where it was, so no last movement is mixed in. The move
  // that follows must then leave the yaw alone.
  frame({700, 590});
  EXPECT_EQ(state_.drag, 255);
  const double yaw = state_.camera.yaw;
  frame({600, 500});
  EXPECT_EQ(state_.camera.yaw, yaw);
  // The secondary button orbits too.
  frame({300, 200});
  press(1, true);
  frame({300, 200});
  EXPECT_EQ(state_.drag, 1);
  frame({290, 200});
  EXPECT_NEAR(state_.camera.yaw, yaw + 0.08, 1e-9);
  press(1, false);
  frame({290, 200});
}

TEST_F(View3dWidgetTest, MiddleDragPansInTheViewsOwnPlane) {
  // Yaw and pitch are both non-zero, so the view's right and up axes differ from the world axes
  // and a pan along world axes would fail.
  state_.camera = {{1, 2, 3}, 10, 0.7, 0.3};
  // Taken before the drag to give the expected axes. Panning moves the target and leaves the
  // rotation as it is.
  const Mat4 view = orbit_view_matrix(state_.camera);
  frame({300, 200});
  press(2, true);
  frame({300, 200});
  EXPECT_EQ(state_.drag, 2);
  frame({305, 197});
  // right = first row of the view's rotation, up = second; 0.0018 × distance per point.
  const double k = 0.0018 * 10;
  // The matrix is stored by columns, so view[4 * a] walks along the first row. The drag of (5, -3)
  // points at k = 0.018 moves the target by -0.09 along right and -0.054 along up.
  for (int a = 0; a < 3; ++a)
    EXPECT_NEAR(state_.camera.target[a],
                (a == 0   ? 1
                 : a == 1 ? 2
                          : 3) +
                    view[4 * a] * (-5 * k) + view[4 * a + 1] * (-3 * k),
                1e-9);
  EXPECT_EQ(state_.camera.yaw, 0.7);
  press(2, false);
  frame({305, 197});
  EXPECT_EQ(state_.drag, 255);
}

TEST_F(View3dWidgetTest, WheelZoomsByNotchesOnlyOverTheView) {
  frame({300, 200});
  // ImGui clears the wheel at the end of a frame, so it is set again before each frame that should
  // scroll.
  ImGui::GetIO().MouseWheel = 2;  // two notches: 100 points up
  frame({300, 200});
  // 100 points shrink the distance by exp(-0.2), which is 0.002 per point, taking 4 to about
  // 3.275.
  EXPECT_NEAR(state_.camera.distance, 4 * std::exp(-0.2), 1e-12);
  ImGui::GetIO().MouseWheel = 2;
  frame({700, 500});  // outside
  EXPECT_NEAR(state_.camera.distance, 4 * std::exp(-0.2), 1e-12);
  // Scrolling far past both ends must stop exactly at 500 and 0.05, hence the exact comparisons
  // after each loop.
  for (int i = 0; i < 40; ++i) {
    ImGui::GetIO().MouseWheel = -100;
    frame({300, 200});
  }
  EXPECT_EQ(state_.camera.distance, 500);
  for (int i = 0; i < 40; ++i) {
    ImGui::GetIO().MouseWheel = 100;
    frame({300, 200});
  }
  EXPECT_EQ(state_.camera.distance, 0.05);
}

TEST_F(View3dWidgetTest, APrimaryPressPicksBeforeTheCameraMoves) {
  // A big quad facing the camera fills the centre; the corners see nothing.
  auto mesh = testing::triangle_mesh(1.0f);
  // The distant node comes first in the list and the near one second, so a hit on node 1 shows
  // that distance decides and not list order.
  state_.scene = testing::assets_of({mesh, testing::triangle_mesh(1.0f)},
                                    {testing::mesh_node(1, testing::translation(0, 0, -50)), testing::mesh_node(0)});
  frame({300, 200});
  // Hovering without a press reports None, which is distinct from Missed, the answer to a press
  // inside the view that meets nothing.
  EXPECT_EQ(frame({300, 200}).pick.kind, PickOutcome::None);
  press(0, true);
  press(2, true);  // primary and middle at once: primary wins
  const View3dResponse hit = frame({300, 200});
  EXPECT_EQ(hit.pick.kind, PickOutcome::Hit);
  EXPECT_EQ(hit.pick.node, 1u);  // the nearer of the two along the ray
  EXPECT_EQ(state_.drag, 0);
  // Both buttons go up and a frame runs, so that the next press counts as a new one.
  press(0, false);
  press(2, false);
  frame({300, 200});
  press(0, true);
  // This point lies 10 points inside the top left corner, so it is within the view but off the
  // meshes.
  EXPECT_EQ(frame({110, 60}).pick.kind, PickOutcome::Missed);
  press(0, false);
  frame({110, 60});
  // A press outside the view picks nothing and starts no drag.
  press(0, true);
  EXPECT_EQ(frame({700, 500}).pick.kind, PickOutcome::None);
  EXPECT_EQ(state_.drag, 255);
  press(0, false);
  frame({700, 500});
}

// Checks that one widget call copies the view state into the frame, and that the selection box
// follows both the selected node and the current scene.
TEST_F(View3dWidgetTest, TheFrameCarriesGridSelectionAndState) {
  state_.scene = testing::assets_of({testing::cube_mesh()}, {testing::mesh_node(0)});
  state_.filtering = TextureFiltering::anisotropic(4);
  state_.view_mode = 1;
  state_.grid_scale = 3;
  // Node 0 is a real selection here. An absent selection is the empty optional, as in the second
  // call.
  frame({0, 0}, nullptr, 0);
  ASSERT_EQ(port_.frames.size(), 1u);
  const SingleViewFrame& f = port_.frames[0];
  EXPECT_EQ(f.grid_lines.size(), 90u);
  EXPECT_EQ(f.grid_lines[0].position[0], -15.0f);
  // A box has 12 edges with two vertices each, and the unit cube reaches from -0.5 to 0.5.
  EXPECT_EQ(f.overlay_lines.size(), 24u);
  EXPECT_EQ(f.overlay_lines[0].position, (std::array<float, 3>{-0.5f, -0.5f, -0.5f}));
  EXPECT_EQ(f.viewer_id, state_.viewer_id);
  EXPECT_EQ(f.rect, (std::array<float, 4>{100, 50, 500, 350}));
  EXPECT_EQ(f.clear, kViewClearColor);
  EXPECT_EQ(f.filtering.level, 4);
  EXPECT_EQ(f.view_mode, 1);
  EXPECT_EQ(f.scene, state_.scene);
  // 2.4142 is 1 / tan(22.5°), a vertical field of view of 45 degrees. Divided by the 4:3 aspect it
  // gives about 1.81.
  EXPECT_FLOAT_EQ(f.frame.projection[0], static_cast<float>(2.414213562373095 / (400.0 / 300.0)));
  EXPECT_EQ(state_.frame_count, 1u);
  EXPECT_EQ(state_.pixel_size, (std::pair<std::uint32_t, std::uint32_t>{400, 300}));
  frame({0, 0}, nullptr, std::nullopt);
  EXPECT_TRUE(port_.frames[1].overlay_lines.empty());
  EXPECT_EQ(state_.frame_count, 2u);
  // Another scene under the same selection has its own box.
  state_.scene = testing::assets_of({testing::cube_mesh(2)}, {testing::mesh_node(0)});
  // The index is the same as before but the cube is twice as large. A box remembered by index
  // alone would still start at -0.5.
  frame({0, 0}, nullptr, 0);
  ASSERT_EQ(port_.frames[2].overlay_lines.size(), 24u);
  EXPECT_EQ(port_.frames[2].overlay_lines[0].position, (std::array<float, 3>{-1, -1, -1}));
}

// Calls the widget directly because frame() would replace the null port.
TEST_F(View3dWidgetTest, WithoutARendererNothingIsDrawn) {
  state_.scene = testing::assets_of({testing::cube_mesh()}, {testing::mesh_node(0)});
  ImGui::NewFrame();
  ImGui::Begin("view");
  view3d_widget("##view3d", state_, kMin, kMax, std::nullopt, nullptr);
  ImGui::End();
  ImGui::Render();
  int callbacks = 0;
  for (int i = 0; i < ImGui::GetDrawData()->CmdListsCount; ++i)
    for (const ImDrawCmd& cmd : ImGui::GetDrawData()->CmdLists[i]->CmdBuffer) callbacks += cmd.UserCallback != nullptr;
  EXPECT_EQ(callbacks, 0);
  EXPECT_EQ(state_.frame_count, 1u);  // still laid out and counted
  // The same state with a port does queue a callback, which shows that the zero above comes from
  // the absent renderer and not from the way of counting.
  frame({0, 0});
  EXPECT_GT(commands_, 0);
}

TEST(View3dPixelsTest, ExtentsRoundEachEdgeAndSaturate) {
  // The edges round to 10 and 21, giving 11, whereas rounding the length of 10.2 would give 10.
  // Reversed edges give 0, and a huge extent stops at the largest 32-bit value.
  EXPECT_EQ(view_pixel_extent(10.4f, 20.6f, 1.0f), 11u);
  EXPECT_EQ(view_pixel_extent(10.0f, 20.0f, 1.5f), 15u);
  EXPECT_EQ(view_pixel_extent(20.0f, 10.0f, 1.0f), 0u);
  EXPECT_EQ(view_pixel_extent(0.0f, 1e10f, 1.0f), 4294967295u);
}

TEST(PickNodeTest, CullingTiesAndInstances) {
  auto tri = testing::triangle_mesh(1.0f);
  const Ray from_front{{0, 0, 5}, {0, 0, -1}};
  const Ray from_behind{{0, 0, -5}, {0, 0, 1}};
  struct Case {
    std::uint8_t cull;
    bool front, behind;
  };
  // Mode 0 is hit from the front, mode 1 from behind and mode 2 from both sides.
  for (const Case& c : {Case{0, true, false}, Case{1, false, true}, Case{2, true, true}}) {
    DrawMaterial m;
    m.cull = c.cull;
    const auto scene = testing::assets_of({tri}, {testing::mesh_node(0, core::kMat4Identity, m)});
    // The cast makes the message show a number, since an 8-bit value would print as a character.
    EXPECT_EQ(pick_node(*scene, from_front).has_value(), c.front) << int(c.cull);
    EXPECT_EQ(pick_node(*scene, from_behind).has_value(), c.behind) << int(c.cull);
  }
  // Equal distances: the earlier node wins; a hidden node is never hit.
  auto scene = testing::assets_of({tri}, {testing::mesh_node(0), testing::mesh_node(0), testing::mesh_node(0)});
  EXPECT_EQ(pick_node(*scene, from_front), 0u);
  scene->nodes[0].visible = 0;
  EXPECT_EQ(pick_node(*scene, from_front), 1u);
  // An instance moved onto the ray is hit; distance is in world units.
  DrawNode instanced = testing::mesh_node(0, testing::translation(10, 0, 0));
  // The node's own offset of 10 combines with each instance. The first lands at x = 15, off the
  // ray, and the second at (0, 0, 2), 3 units from the origin of the ray against 5 for the plain
  // node.
  instanced.instances = std::make_shared<const std::vector<Mat4>>(
      std::vector<Mat4>{testing::translation(5, 0, 0), testing::translation(-10, 0, 2)});
  auto moved = testing::assets_of({tri}, {testing::mesh_node(0), instanced});
  EXPECT_EQ(pick_node(*moved, from_front), 1u);  // at z = 2, nearer than the plain node
  // This ray runs parallel to the triangles, so it meets none of them.
  EXPECT_FALSE(pick_node(*moved, Ray{{0, 0, 5}, {0, 1, 0}}));
}

}  // namespace
}  // namespace vantolin::ui

#include "vantolin-ui/tests/imgui_driver.h"

namespace vantolin::ui {
namespace {

// Opens the combo of `id` and clicks the entry with `label`.
bool pick_entry(testing::UiDriver& driver, ImGuiID combo, const char* label) {
  if (!driver.click("w", combo)) return false;
  // Gives the popup a further frame to be laid out before its entry is looked up.
  driver.frame();
  // This is the name ImGui gives the popup window of an outermost combo.
  const ImGuiWindow* popup = ImGui::FindWindowByName("##Combo_00");
  if (popup == nullptr) return false;
  // The entry's ID is hashed from its label with the popup window as seed, so it has to be asked
  // of that window.
  return driver.click("##Combo_00", const_cast<ImGuiWindow*>(popup)->GetID(label));
}

TEST(ViewerCombosTest, FilteringAndShadingStoreTheClickedChoice) {
  ImGuiContext* context = testing::create_headless_imgui(ImVec2(800, 600));
  TextureFiltering filtering = TextureFiltering::anisotropic(4);
  ShadingModel shading = ShadingModel::BlinnPhong;
  int filtering_changes = 0, shading_changes = 0;
  ImGuiID filtering_id = 0, shading_id = 0;
  // Runs on each driver frame. The IDs are computed under the same pushed scope as the combos use,
  // and the counters add up the changes that the combos report.
  testing::UiDriver driver([&] {
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(400, 200));
    ImGui::Begin("w", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove);
    ImGui::PushID("models-viewer");
    filtering_id = ImGui::GetID("##filtering");
    ImGui::PopID();
    filtering_changes += texture_filtering_combo("models-viewer", filtering);
    ImGui::PushID("models-shader");
    shading_id = ImGui::GetID("##shader");
    ImGui::PopID();
    shading_changes += shading_model_combo("models-shader", shading);
    ImGui::End();
  });
  // Both IDs are still 0 until the interface has run once, and pick_entry takes them by value.
  driver.frame();
  // The label is split because \x97 would otherwise take the following 8 as one more hex digit.
  ASSERT_TRUE(pick_entry(driver, filtering_id,
                         "Anisotropic \xC3\x97"
                         "8"));
  EXPECT_EQ(filtering.kind, TextureFiltering::Anisotropic);
  EXPECT_EQ(filtering.level, 8);
  EXPECT_EQ(filtering_changes, 1);
  ASSERT_TRUE(pick_entry(driver, filtering_id,
                         "Anisotropic \xC3\x97"
                         "8"));  // the marked one
  // Choosing the entry that is already set does not count as a change.
  EXPECT_EQ(filtering_changes, 1);
  ASSERT_TRUE(pick_entry(driver, filtering_id, "Point"));
  EXPECT_EQ(filtering.kind, TextureFiltering::Point);
  EXPECT_EQ(filtering_changes, 2);
  ASSERT_TRUE(pick_entry(driver, shading_id, "PBR (metal/rough)"));
  EXPECT_EQ(shading, ShadingModel::Pbr);
  EXPECT_EQ(shading_changes, 1);
  EXPECT_EQ(filtering_changes, 2);
  ImGui::DestroyContext(context);
}

}  // namespace
}  // namespace vantolin::ui
