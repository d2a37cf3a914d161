// The Scenes UV area headless: the editor drawn over the open scene's store in the UV half, its
// dialogs with their own request ids, and the keys the viewport hands on to it.
#include "vantolin-ui/scenes/ui/uv_area.h"

#include <cmath>
#include <memory>
#include <variant>

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "vantolin-core/image/io/png_writer.h"
#include "vantolin-ui/app/lib.h"
#include "vantolin-ui/dialog_routing.h"
#include "vantolin-ui/scenes/store.h"
#include "vantolin-ui/shell/workspaces.h"
#include "vantolin-ui/tests/fake_host.h"
#include "vantolin-ui/tests/headless_imgui.h"
#include "vantolin-ui/tests/scene_fixtures.h"

namespace vantolin::ui {
namespace {

// Runs the UV area at two levels: the request step alone against a fake host, then a whole App in
// a headless ImGui context with a tiny bundle open. What the editor wants from the host is queued
// in uv_editor.host_requests and leaves as dialogs with ids counted up from next_request_id, and a
// reply finds its way back by that id. The App tests change app->scenes directly, then call frame
// or press and read the same state again. There view_mode 1 shows the UV editor alone, 2 splits it
// with the 3D view, and 0 leaves it hidden.
TEST(SceneUvRequests, EachRequestAsksWithItsOwnIdAndOnlyTheLastOfAKindIsKept) {
  ScenesWorkspace scenes;
  scenes.requests = std::make_shared<RequestRegistry>();
  testing::FakeHost host;
  auto& queued = scenes.uv_editor.host_requests;
  queued.push_back(ChooseOverlay{});
  queued.push_back(ChooseOverlay{});
  queued.push_back(SaveLayout{"quad_layout.png", {1, 2, 3}});
  queued.push_back(SaveLayout{"quad_both.png", {9}});
  take_scene_uv_requests(scenes, host);

  EXPECT_TRUE(scenes.uv_editor.host_requests.empty());
  ASSERT_EQ(host.requests.size(), 4u);
  const std::uint64_t first = kScenesRequestStart + 1;
  for (std::uint64_t i = 0; i < 4; ++i) EXPECT_TRUE(scenes.requests->awaits(first + i)) << i;
  // next_request_id holds the last id given out, not the next free one: four requests from first
  // on end at first + 3.
  EXPECT_EQ(scenes.next_request_id, first + 3);
  for (std::uint64_t i = 0; i < 2; ++i) {
    const auto* pick = std::get_if<dialog::PickFile>(&host.requests[i]);
    ASSERT_NE(pick, nullptr) << i;
    EXPECT_EQ(pick->id, first + i);
    EXPECT_EQ(pick->title, "Choose a UV overlay image");
    ASSERT_EQ(pick->filters.size(), 1u);
    EXPECT_EQ(pick->filters[0].name, "Images");
    EXPECT_EQ(pick->filters[0].extensions, (std::vector<std::string>{"png", "jpg", "jpeg", "webp", "gif", "bmp"}));
  }
  // Only the second pick is remembered, although the registry still awaits the first one's id as
  // well.
  EXPECT_EQ(scenes.overlay_request, first + 1);
  for (std::uint64_t i = 2; i < 4; ++i) {
    const auto* save = std::get_if<dialog::SaveFile>(&host.requests[i]);
    ASSERT_NE(save, nullptr) << i;
    EXPECT_EQ(save->id, first + i);
  }
  EXPECT_EQ(std::get<dialog::SaveFile>(host.requests[2]).file_name, "quad_layout.png");
  // The later bytes replace the earlier ones, under the later dialog's id.
  ASSERT_TRUE(scenes.png_export);
  EXPECT_EQ(scenes.png_export->first, (core::BundleBytes{9}));
  EXPECT_EQ(scenes.png_export->second, first + 3);
}

// Raw indexes into ImGui's KeysDown array; 90 and 65 are also the ASCII codes of Z and A.
constexpr int kZ = 90, kA = 65, kEscape = 256;

class SceneUvArea : public ::testing::Test {
 protected:
  void SetUp() override {
    context = testing::create_headless_imgui(ImVec2(1280, 800));
    app = std::make_unique<App>(start_with_workspaces(AppStart{.spawn_workers = false}), context);
    app->workspace = Workspace::Scenes;
    // The bundle has to be in the fake host before the opener on the next line reads it.
    testing::put_tiny_bundle(host, "/b/tiny");
    app->openers.scene(*app, host, "/b/tiny");
    // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests may dereference
    // the scene without checking.
    ASSERT_TRUE(app->scenes.scene);
  }
  void TearDown() override {
    // The App was given the context pointer, so it goes first, while the context still exists.
    app.reset();
    ImGui::DestroyContext(context);
  }
  void frame() {
    ImGui::NewFrame();
    app->update(host);
    ImGui::Render();
  }
  void press(int key, bool ctrl, bool shift = false) {
    ImGuiIO& io = ImGui::GetIO();
    io.KeyCtrl = ctrl;
    io.KeyShift = shift;
    io.KeysDown[key] = true;
    // One frame with the key down and, below, one with it up. Without the second, the next press
    // of the same key would look like a key still held and not like a new press.
    frame();
    io.KeysDown[key] = false;
    io.KeyCtrl = io.KeyShift = false;
    frame();
  }
  // One finished UV step on the quad, as a drag in the editor leaves it.
  void uv_edit() {
    // The store is only a short-lived handle: the finished step is kept in the scene's own edits,
    // where undo_steps counts it after this function returns.
    SceneStore store(std::nullopt, *app->scenes.scene, app->scenes.scene_generation);
    store.begin_step("quad", std::nullopt);
    store.session("quad", std::nullopt)->map->set_vertex_uv(0, 0.3, 0);
    ASSERT_TRUE(store.end_step("quad", std::nullopt));
  }
  std::size_t undo_steps() const { return app->scenes.scene->edits.undo.size(); }
  std::size_t redo_steps() const { return app->scenes.scene->edits.redo.size(); }

  ImGuiContext* context = nullptr;
  std::unique_ptr<App> app;
  testing::FakeHost host;
};

TEST_F(SceneUvArea, SplitDrawsTheEditorOverTheSceneInTheRightHalf) {
  app->scenes.view_mode = 2;
  frame();
  frame();
  const UvViewState& editor = app->scenes.uv_editor;
  EXPECT_TRUE(editor.seen_subject);  // it described the quad through the scene's store
  ASSERT_TRUE(app->scenes.scene->uv_maps.count("quad"));
  EXPECT_TRUE(app->scenes.scene->uv_maps.at("quad"));
  const ImGuiWindow* centre = ImGui::FindWindowByName("##scenes_centre");
  ASSERT_NE(centre, nullptr);
  // With the centre at 0 and 1281 wide, the middle is 640.5, rounded to 641, and the canvas may
  // start at 642 at the earliest.
  const float middle = std::round(centre->Pos.x + centre->Size.x / 2);
  EXPECT_GT(editor.canvas_rect[2], editor.canvas_rect[0]);
  EXPECT_GE(editor.canvas_rect[0], middle + 1);
  EXPECT_LE(editor.canvas_rect[2], centre->Pos.x + centre->Size.x);
  // Copied as a baseline: the UV mode must leave the count as it is, and the first split frame
  // after it must add exactly one.
  const std::uint64_t frames_drawn = app->scenes.view.frame_count;
  EXPECT_GT(frames_drawn, 0u);  // the 3D half is drawn too

  // The UV mode alone: the 3D view is not drawn, and its camera stays for the way back.
  const OrbitCamera camera = app->scenes.view.camera;
  app->scenes.view_mode = 1;
  frame();
  EXPECT_EQ(app->scenes.view.frame_count, frames_drawn);
  EXPECT_LT(editor.canvas_rect[0], middle);
  app->scenes.view_mode = 2;
  frame();
  EXPECT_EQ(app->scenes.view.camera.distance, camera.distance);
  EXPECT_EQ(app->scenes.view.camera.yaw, camera.yaw);
  EXPECT_EQ(app->scenes.view.frame_count, frames_drawn + 1);
}

TEST_F(SceneUvArea, TheOverlayPickedInItsDialogBecomesTheEditorsOverlay) {
  std::vector<std::uint8_t> rgba(4 * 2 * 4, 200);
  testing::put_file(host, "/img/over.png", core::encodeRgba8(rgba, 4, 2, 6).value());
  app->scenes.view_mode = 1;
  frame();
  // Works out the id the next dialog will get, so it must be read before the request is queued.
  // The prepared answer carries the same id, and that is what ties it to the request.
  const std::uint64_t id = app->scenes.next_request_id + 1;
  host.answers.push_back(dialog::FilePicked{id, "/img/over.png"});
  app->scenes.uv_editor.host_requests.push_back(ChooseOverlay{});
  frame();
  EXPECT_EQ(app->scenes.overlay_request, id);
  ASSERT_EQ(host.replies.size(), 1u);
  // The list is moved out before the loop, so replies that arrive during routing cannot disturb
  // the iteration. Until this routing, the answer only sits in the host.
  for (DialogReply& reply : std::exchange(host.replies, {})) route_dialog_reply(*app, host, std::move(reply));
  EXPECT_FALSE(app->scenes.overlay_request);
  ASSERT_TRUE(app->scenes.uv_editor.overlay_image);
  EXPECT_EQ(app->scenes.uv_editor.overlay_image->name, "over.png");
  EXPECT_EQ(app->scenes.uv_editor.overlay_image->width, 4u);
}

TEST_F(SceneUvArea, UndoAndRedoReachTheHistoryInEveryModeButNotDuringADrag) {
  frame();
  for (std::uint8_t mode : {0, 1, 2}) {
    app->scenes.view_mode = mode;
    uv_edit();
    ASSERT_EQ(undo_steps(), 1u);
    press(kZ, true);
    EXPECT_EQ(undo_steps(), 0u) << int(mode);
    EXPECT_EQ(redo_steps(), 1u) << int(mode);
    press(kZ, true, true);  // redoes, and does not undo again
    EXPECT_EQ(undo_steps(), 1u) << int(mode);
    EXPECT_EQ(redo_steps(), 0u) << int(mode);
    press(kZ, true);
    // A pass leaves one redo step behind. The next pass still expects a single redo step after its
    // undo, so a new edit must drop the old one.
    ASSERT_EQ(undo_steps(), 0u);
  }
  // A drag of the editor's own holds the history back in the UV mode.
  app->scenes.view_mode = 1;
  uv_edit();
  // Set by hand in place of mouse input; while it lasts, Ctrl+Z must leave the step where it is.
  app->scenes.uv_editor.drag = BoxSelect{};
  press(kZ, true);
  EXPECT_EQ(undo_steps(), 1u);
  // Escape ends the drag; then Ctrl+Z undoes.
  press(kEscape, false);
  EXPECT_TRUE(std::holds_alternative<std::monostate>(app->scenes.uv_editor.drag));
  press(kZ, true);
  EXPECT_EQ(undo_steps(), 0u);
}

TEST_F(SceneUvArea, SelectAllAndEscapeGoToTheEditorOnlyWhenItIsShown) {
  app->scenes.view_mode = 0;
  frame();
  press(kA, true);
  EXPECT_TRUE(app->scenes.uv_editor.selection.empty());
  // The same drag that Escape ends in the UV mode must survive here, because the hidden editor
  // gets no keys.
  app->scenes.uv_editor.drag = BoxSelect{};
  press(kEscape, false);
  EXPECT_TRUE(std::holds_alternative<BoxSelect>(app->scenes.uv_editor.drag));
  // Ended by hand, since Escape did not do it, so that no drag is running when the split mode is
  // tested.
  app->scenes.uv_editor.drag = std::monostate{};

  app->scenes.view_mode = 2;
  frame();
  press(kA, true);
  const core::UvMap& map = *app->scenes.scene->uv_maps.at("quad");
  EXPECT_EQ(app->scenes.uv_editor.selection.size(), map.vertex_count);
  // Without this, a map with no vertices would match an empty selection and the check above would
  // prove nothing.
  EXPECT_GT(map.vertex_count, 0u);
}

}  // namespace
}  // namespace vantolin::ui
