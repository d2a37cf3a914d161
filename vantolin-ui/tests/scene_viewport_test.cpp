// The Scenes viewport headless: camera framing, the shortcuts and what blocks them, and the draw
// list kept while nothing changes and rebuilt (and reframed) when something does.
#include "vantolin-ui/scenes/ui/viewport.h"

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "vantolin-ui/app/lib.h"
#include "vantolin-ui/scenes/keys.h"
#include "vantolin-ui/scenes/ui/view_pose.h"
#include "vantolin-ui/shell/workspaces.h"
#include "vantolin-ui/view3d/camera.h"
#include "vantolin-ui/view3d/framing.h"
#include "vantolin-ui/tests/fake_host.h"
#include "vantolin-ui/tests/framing_fixture.h"
#include "vantolin-ui/tests/headless_imgui.h"
#include "vantolin-ui/tests/imgui_driver.h"
#include "vantolin-ui/tests/scene_anim_fixture.h"
#include "vantolin-ui/tests/scene_fixtures.h"

namespace vantolin::ui {
namespace {

// The aspect the draw-list tests frame for.
constexpr double kAspect = 16.0 / 10;

// Framed for the view's shape and the camera's own angle: every corner inside the picture, the
// farthest near the edge's margin, whatever the box, the angle or the view's width.
TEST(SceneFraming, ABoxFillsTheViewWhollyFromTheCamerasAngleAtAnyAspect) {
  struct Case {
    const char* what;
    Bounds box;
  };
  const Case boxes[] = {
      {"a cube", Bounds{{-1, -1, -1}, {1, 1, 1}}},
      {"a 6 m column off the origin", Bounds{{2, 0, -0.5}, {3, 6, 0.5}}},
      {"a flat sheet", Bounds{{2, 0, -1}, {6, 0, 1}}},
  };
  for (const Case& c : boxes)
    for (const double yaw : {0.0, 0.7853981633974483, 2.5})
      for (const double aspect : {16.0 / 9, 1.0, 0.6}) {
        SCOPED_TRACE(std::string(c.what) + ", yaw " + std::to_string(yaw) + ", aspect " + std::to_string(aspect));
        OrbitCamera camera{.yaw = yaw, .pitch = 0.6283185307179586};
        const SceneFraming framing = frame_scene(c.box, camera, aspect);
        camera.target = framing.target;
        camera.distance = framing.distance;
        for (int a = 0; a < 3; ++a) EXPECT_DOUBLE_EQ(framing.target[a], (c.box.min[a] + c.box.max[a]) / 2);
        const double fill = testing::box_fill(orbit_view_matrix(camera), orbit_projection(aspect), c.box);
        EXPECT_LE(fill, kFrameFill + 1e-9);
        EXPECT_GE(fill, kFrameFill - 1e-9) << "fitted to the view, not left at a distance of its own";
      }
  // The grid stays a fifth of the largest extent.
  EXPECT_DOUBLE_EQ(frame_scene(Bounds{{-1, -1, -1}, {1, 1, 1}}, {}, 1).grid_scale, 0.4);
  EXPECT_DOUBLE_EQ(frame_scene(Bounds{{2, 0, -1}, {6, 0, 1}}, {}, 1).grid_scale, 0.8);

  // A point: the least distance and grid; a NaN extent is passed over.
  const SceneFraming point = frame_scene(Bounds{{1, 1, 1}, {1, 1, 1}}, {}, 1);
  EXPECT_DOUBLE_EQ(point.distance, 0.2 * 1.4);
  EXPECT_DOUBLE_EQ(point.grid_scale, 0.1);
  const SceneFraming nan = frame_scene(Bounds{{0, NAN, 0}, {2, 0, 2}}, {}, 1);
  EXPECT_TRUE(std::isfinite(nan.distance));
  EXPECT_GT(nan.distance, 1);

  const SceneFraming none = frame_scene(std::nullopt, {}, 1);
  EXPECT_EQ(none.target, (std::array<double, 3>{0, 0, 0}));
  EXPECT_EQ(none.distance, 4);
  EXPECT_EQ(none.grid_scale, 1);
}

constexpr int kZ = 90, kY = 89, kA = 65, kS = 83, kEscape = 256;

TEST(SceneShortcuts, EachKeyMeansOneActionAndAFocusedTextFieldBlocksThemAll) {
  ImGuiContext* context = testing::create_headless_imgui(ImVec2(400, 300));
  bool uv_keys = false;
  bool with_field = false;
  char text[16] = "";
  SceneShortcuts seen;
  bool later_saw_z = false;
  testing::UiDriver ui([&] {
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(400, 300));
    ImGui::Begin("Keys", nullptr, ImGuiWindowFlags_NoTitleBar);
    if (with_field) ImGui::InputText("##field", text, sizeof text);
    const SceneShortcuts keys = read_scene_shortcuts(uv_keys);
    seen.undo |= keys.undo;
    seen.redo |= keys.redo;
    seen.save_as |= keys.save_as;
    seen.select_all |= keys.select_all;
    seen.cancel |= keys.cancel;
    later_saw_z |= ImGui::IsKeyPressed(kZ, false);  // consumed keys reach nothing after
    ImGui::End();
  });
  struct Case {
    const char* what;
    int key;
    bool ctrl, shift, uv;
    SceneShortcuts expected;
  };
  const Case cases[] = {
      {"Ctrl+Shift+Z redoes only", kZ, true, true, false, {.redo = true}},
      {"Ctrl+Y redoes", kY, true, false, false, {.redo = true}},
      {"Ctrl+Z undoes", kZ, true, false, false, {.undo = true}},
      {"Z alone is nothing", kZ, false, false, false, {}},
      {"Ctrl+Shift+S saves as", kS, true, true, false, {.save_as = true}},
      {"Ctrl+A in the 3D mode is nothing", kA, true, false, false, {}},
      {"Escape in the 3D mode is nothing", kEscape, false, false, false, {}},
      {"Ctrl+A in the UV mode selects all", kA, true, false, true, {.select_all = true}},
      {"Escape in the UV mode cancels", kEscape, false, false, true, {.cancel = true}},
      {"Ctrl+Escape is not cancel", kEscape, true, false, true, {}},
  };
  auto same = [](const SceneShortcuts& a, const SceneShortcuts& b) {
    return a.undo == b.undo && a.redo == b.redo && a.save_as == b.save_as && a.select_all == b.select_all &&
           a.cancel == b.cancel;
  };
  for (const Case& c : cases) {
    seen = {};
    later_saw_z = false;
    uv_keys = c.uv;
    ui.frame();
    ui.press_key(c.key, c.ctrl, c.shift);
    EXPECT_TRUE(same(seen, c.expected)) << c.what;
    if (c.key == kZ && c.ctrl) {
      EXPECT_FALSE(later_saw_z) << c.what;
    }
  }
  // With a text field holding the keyboard, every shortcut goes to the field.
  with_field = true;
  uv_keys = true;
  ASSERT_TRUE(ui.click("Keys", testing::id_in_window("Keys", "##field")));
  ui.frame();
  ASSERT_TRUE(ImGui::GetIO().WantTextInput);
  for (const Case& c : cases) {
    seen = {};
    ui.press_key(c.key, c.ctrl, c.shift);
    EXPECT_TRUE(same(seen, {})) << c.what;
  }
  ImGui::DestroyContext(context);
}

class SceneDrawListKept : public ::testing::Test {
 protected:
  void open(const std::string& path) { app.openers.scene(app, host, path); }
  App app{start_with_workspaces(AppStart{.spawn_workers = false})};
  testing::FakeHost host;
};

TEST_F(SceneDrawListKept, AnIdleFrameRebuildsNothingAndOnlyANewSceneMovesTheCamera) {
  testing::put_tiny_bundle(host, "/b/tiny");
  open("/b/tiny");
  ASSERT_TRUE(app.scenes.scene);
  ScenesWorkspace& scenes = app.scenes;
  ASSERT_TRUE(update_scene_draw_list(scenes, app.images, kAspect));
  ASSERT_TRUE(scenes.draw_list);
  const auto assets = scenes.view.scene;
  ASSERT_TRUE(assets);
  EXPECT_EQ(assets, scenes.draw_list->assets);
  ASSERT_EQ(assets->meshes.size(), 1u);
  EXPECT_EQ(assets->meshes[0]->positions, scenes.scene->draw_meshes.begin()->second->mesh->positions);
  const SceneFraming framed = frame_scene(scene_bounds(*assets), scenes.view.camera, kAspect);
  EXPECT_EQ(scenes.view.camera.distance, framed.distance);
  EXPECT_EQ(scenes.view.grid_scale, framed.grid_scale);

  // Idle: the same list, the same assets.
  EXPECT_FALSE(update_scene_draw_list(scenes, app.images, kAspect));
  EXPECT_EQ(scenes.view.scene, assets);

  // An edit rebuilds, shares the unchanged mesh, and leaves the camera where the user put it.
  scenes.view.camera.distance = 9;
  scenes.view.camera.yaw = 0.25;
  ++scenes.scene->edit_count;
  ASSERT_TRUE(update_scene_draw_list(scenes, app.images, kAspect));
  EXPECT_NE(scenes.view.scene, assets);
  EXPECT_EQ(scenes.view.scene->meshes[0], assets->meshes[0]);
  EXPECT_EQ(scenes.view.camera.distance, 9);

  // Opening again frames anew; yaw and pitch stay.
  testing::put_tiny_bundle(host, "/b/again");
  open("/b/again");
  ASSERT_TRUE(update_scene_draw_list(scenes, app.images, kAspect));
  EXPECT_EQ(scenes.view.camera.distance, framed.distance);
  EXPECT_EQ(scenes.view.camera.yaw, 0.25);
}

class ScenePosedView : public SceneDrawListKept {
 protected:
  void SetUp() override {
    testing::put_anim_bundle(host, "/b/rig");
    open("/b/rig");
    ASSERT_TRUE(app.scenes.scene);
    ASSERT_TRUE(update_scene_view_pose(scenes, update_scene_draw_list(scenes, app.images, kAspect)));
  }
  // One viewport frame: the draw list, then the pose; true when the view's scene was rebuilt.
  bool frame() { return update_scene_view_pose(scenes, update_scene_draw_list(scenes, app.images, kAspect)); }
  const SceneDrawMesh& strip() const { return *scenes.scene->draw_meshes.at("strip"); }
  ScenesWorkspace& scenes = app.scenes;
};

TEST_F(ScenePosedView, APlayingMeshIsPosedOnlyWhenItsFrameMovesAndStoppingSendsTheRestPoseOnce) {
  const auto shared = scenes.draw_list->assets;
  EXPECT_EQ(scenes.view.scene, shared);
  EXPECT_FALSE(frame());

  scenes.playback = new_scene_playback("strip", 1);
  scenes.playback->time = 0.3;
  ASSERT_TRUE(frame());
  const auto posed = scenes.view.scene;
  ASSERT_NE(posed, shared);
  ASSERT_EQ(posed->posed.size(), 1u);
  EXPECT_EQ(posed->posed[0].mesh_id, strip().id);
  EXPECT_NE(posed->posed[0].positions, strip().mesh->positions);
  EXPECT_EQ(posed->meshes, shared->meshes);  // the meshes themselves are shared
  ASSERT_TRUE(scenes.pose_key);
  EXPECT_NEAR(scenes.pose_key->frame, 29, 1e-9);

  // The view drawn again at the same time, or paused: nothing is posed again.
  ++scenes.view.frame_count;
  EXPECT_FALSE(frame());
  scenes.playback->playing = false;
  EXPECT_FALSE(frame());
  EXPECT_EQ(scenes.view.scene, posed);
  scenes.playback->time = 0.4;
  ASSERT_TRUE(frame());
  EXPECT_NE(scenes.view.scene->posed.at(0).positions, posed->posed[0].positions);

  // Stop: the next frame carries the rest pose, until the view has been drawn with it.
  scenes.playback.reset();
  ASSERT_TRUE(frame());
  ASSERT_EQ(scenes.view.scene->posed.size(), 1u);
  EXPECT_EQ(scenes.view.scene->posed[0].mesh_id, strip().id);
  EXPECT_EQ(scenes.view.scene->posed[0].positions, strip().mesh->positions);
  EXPECT_EQ(scenes.view.scene->posed[0].normals, strip().mesh->normals);
  EXPECT_FALSE(scenes.pose_key);
  EXPECT_FALSE(frame());
  EXPECT_EQ(scenes.view.scene->posed.size(), 1u);
  ++scenes.view.frame_count;
  ASSERT_TRUE(frame());
  EXPECT_EQ(scenes.view.scene, shared);
  EXPECT_FALSE(scenes.rest_pose);
  ++scenes.view.frame_count;
  EXPECT_FALSE(frame());
}

TEST_F(ScenePosedView, MovingThePlaybackToAnotherMeshGivesTheFirstItsRestPose) {
  scenes.playback = new_scene_playback("strip", 0);
  scenes.playback->time = 0.2;
  ASSERT_TRUE(frame());
  ++scenes.view.frame_count;
  // The quad has no skeleton: nothing of its own is posed, only the strip's rest pose is sent.
  scenes.playback = new_scene_playback("quad", std::nullopt);
  ASSERT_TRUE(frame());
  ASSERT_EQ(scenes.view.scene->posed.size(), 1u);
  EXPECT_EQ(scenes.view.scene->posed[0].mesh_id, strip().id);
  EXPECT_EQ(scenes.view.scene->posed[0].positions, strip().mesh->positions);
  ++scenes.view.frame_count;
  ASSERT_TRUE(frame());
  EXPECT_TRUE(scenes.view.scene->posed.empty());

  // An edit while the strip plays rebuilds the list and poses it again over the new list.
  scenes.playback = new_scene_playback("strip", 0);
  scenes.playback->time = 0.2;
  ASSERT_TRUE(frame());
  EXPECT_EQ(scenes.view.scene->posed.size(), 2u);  // the quad "played" too: it is given its rest pose
  ++scenes.view.frame_count;
  ASSERT_TRUE(frame());
  EXPECT_EQ(scenes.view.scene->posed.size(), 1u);
  ++scenes.scene->edit_count;
  ASSERT_TRUE(frame());
  EXPECT_NE(scenes.view.scene, scenes.draw_list->assets);
  EXPECT_EQ(scenes.view.scene->meshes, scenes.draw_list->assets->meshes);
  EXPECT_EQ(scenes.view.scene->posed.size(), 1u);

  // Opening a scene forgets the pose and what was to be sent back.
  open("/b/rig");
  EXPECT_FALSE(scenes.pose_key);
  EXPECT_FALSE(scenes.rest_pose);
  EXPECT_FALSE(scenes.draw_list);
}

}  // namespace
}  // namespace vantolin::ui
