// The before/after viewer driven headless: the camera's inertia, drags, the divider, the hold
// key, captions, the frame it hands the renderer and its defaults.
#include "vantolin-ui/view3d/viewer_state.h"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <cmath>
#include <vector>

#include "vantolin-ui/tests/framing_fixture.h"
#include "vantolin-ui/tests/headless_imgui.h"
#include "vantolin-ui/tests/view3d_fixture.h"
#include "vantolin-ui/view3d/framing.h"

namespace vantolin::ui {
namespace {

constexpr double kPi = 3.141592653589793;

class RecordingPort final : public View3dPort {
 public:
  void add_view(ImDrawList&, SingleViewFrame) override {}
  void add_compare(ImDrawList&, CompareDraw draw) override { draws.push_back(std::move(draw)); }
  void prepare(const ImDrawData&) override {}
  std::vector<CompareDraw> draws;
};

double distance(const CompareCamera& c) {
  return std::hypot(c.eye[0] - c.target[0], c.eye[1] - c.target[1], c.eye[2] - c.target[2]);
}
double azimuth(const CompareCamera& c) { return std::atan2(c.eye[0] - c.target[0], c.eye[2] - c.target[2]); }

TEST(CompareCameraTest, VelocitiesAddUpToTheirWholeAmount) {
  CompareCamera camera;
  const double r = distance(camera);
  camera.yaw_velocity = -kPi / 2;  // a drag a quarter as long as the view is tall
  for (int i = 0; i < 1000; ++i) camera.step();
  EXPECT_NEAR(azimuth(camera), -kPi / 2, 1e-9);
  EXPECT_NEAR(distance(camera), r, 1e-9);
  EXPECT_EQ(camera.zoom, 1.0);
  // A full drag as tall as the view turns the camera all the way round.
  CompareCamera round;
  round.yaw_velocity = -2 * kPi;
  for (int i = 0; i < 1000; ++i) round.step();
  EXPECT_NEAR(round.eye[0], 0.0, 1e-9);
  EXPECT_NEAR(round.eye[2], 2.8, 1e-9);
  // The polar angle stops short of the up axis.
  CompareCamera up;
  up.pitch_velocity = -100;
  for (int i = 0; i < 50; ++i) up.step();
  const double polar = std::acos((up.eye[1] - up.target[1]) / distance(up));
  EXPECT_NEAR(polar, 1e-6, 1e-9);
  EXPECT_GT(polar, 0.0);
}

TEST(CompareCameraTest, PanFollowsThePointer) {
  CompareCamera camera;
  camera.eye = {0, 0, 4};
  // 100 points right in a 400-point view: the target moves left by 2·100·t/400, t = tan 22.5° × 4.
  camera.pan(100, 0, 400);
  const double t = 0.41421356237309503 * 4;
  EXPECT_NEAR(camera.pan_velocity[0], -2 * 100 * t / 400, 1e-12);
  EXPECT_NEAR(camera.pan_velocity[1], 0, 1e-12);
  camera.pan(0, 50, 400);
  EXPECT_NEAR(camera.pan_velocity[1], 2 * 50 * t / 400, 1e-12);
  for (int i = 0; i < 2000; ++i) camera.step();
  EXPECT_NEAR(camera.target[0], -2 * 100 * t / 400, 1e-9);
  EXPECT_NEAR(camera.eye[2], 4, 1e-9);
}

TEST(ViewerStateTest, DefaultsAndFrame) {
  const ViewerState a, b;
  EXPECT_NE(a.viewer_id, b.viewer_id);
  EXPECT_EQ(a.labels.before, "BEFORE");
  EXPECT_EQ(a.labels.after, "AFTER");
  EXPECT_EQ(a.labels.hint, "HOLD H FOR BEFORE");
  EXPECT_EQ(a.camera.eye, (std::array<double, 3>{0, 0.6, 2.8}));
  EXPECT_EQ(a.camera.target, (std::array<double, 3>{0, 0, 0}));
  EXPECT_EQ(a.camera.zoom, 1.0);
  EXPECT_EQ(a.lights[0], (std::array<double, 2>{1.0, 0.3}));
  EXPECT_EQ(a.lights[1], (std::array<double, 2>{2.0, 0.4}));
  EXPECT_FALSE(a.pixel_size);
  EXPECT_EQ(a.filtering.kind, TextureFiltering::AsFile);
  EXPECT_EQ(a.split, 0.5f);
  EXPECT_EQ(a.hold_mode, 0);
  EXPECT_EQ(a.shading, ShadingModel::BlinnPhong);
  EXPECT_EQ(a.grey, 0);
  EXPECT_EQ(a.holding, 0);
  EXPECT_EQ(a.render_mode, RenderMode::Shaded);
  EXPECT_EQ(a.drag_mode, 255);

  ViewerState s;
  s.shading = ShadingModel::Pbr;
  s.grey = 1;
  s.hold_mode = 1;
  s.holding = 1;
  ViewFrame f = s.view_frame({0, 0, 200, 100}, nullptr, nullptr);
  EXPECT_EQ(f.split, 1.0f);
  EXPECT_EQ(f.light, (std::array<double, 2>{2.0, 0.4}));
  ASSERT_TRUE(f.grey_material);
  EXPECT_EQ(f.grey_material->shininess, 2.882812f);
  EXPECT_DOUBLE_EQ(f.projection[0], 2.414213562373095 / 2);
  EXPECT_EQ(f.viewer_id, s.viewer_id);
  s.holding = 0;
  EXPECT_EQ(s.view_frame({0, 0, 200, 100}, nullptr, nullptr).split, 0.0f);
  s.hold_mode = 0;
  s.split = 0.3f;
  EXPECT_EQ(s.view_frame({0, 0, 200, 100}, nullptr, nullptr).split, 0.3f);
}

TEST(ViewerStateTest, CaptionsByMode) {
  ViewerState s;
  EXPECT_FALSE(viewer_captions(s, false));
  auto c = *viewer_captions(s, true);
  EXPECT_EQ(c.first, "BEFORE");
  EXPECT_EQ(c.second, "AFTER");
  s.hold_mode = 1;
  c = *viewer_captions(s, true);
  EXPECT_EQ(c.first, "AFTER");
  EXPECT_EQ(c.second, "HOLD H FOR BEFORE");
  s.holding = 1;
  EXPECT_EQ(viewer_captions(s, true)->first, "BEFORE");
}

const ImVec2 kMin{100, 50};
const ImVec2 kMax{500, 350};  // 400 × 300: the divider sits at x 300

class ModelViewerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    context_ = testing::create_headless_imgui(ImVec2(800, 600));
    before_ = testing::assets_of({testing::cube_mesh()}, {testing::mesh_node(0)});
    after_ = before_;
  }
  void TearDown() override { ImGui::DestroyContext(context_); }

  ViewerResponse frame(ImVec2 at) {
    ImGui::GetIO().MousePos = at;
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(800, 600));
    ImGui::Begin("viewer", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove);
    const ViewerResponse r = model_viewer("##viewer", state_, kMin, kMax, before_, after_, nullptr, nullptr, &port_);
    ImGui::End();
    ImGui::Render();
    return r;
  }
  void press(int button, bool down) { ImGui::GetIO().MouseDown[button] = down; }
  // Pressed at `from`, dragged to `to`, released there.
  void drag(int button, ImVec2 from, ImVec2 to) {
    frame(from);
    press(button, true);
    frame(from);
    frame(to);
    press(button, false);
    frame(to);
  }

  ImGuiContext* context_ = nullptr;
  ViewerState state_;
  RecordingPort port_;
  std::shared_ptr<const DrawAssets> before_, after_;
};

// What opening frames fits the view it is drawn in: before a draw the view last drawn, at the first
// draw the view's own shape; after that the camera is the user's.
TEST_F(ModelViewerTest, AFramedBoxFillsTheViewItIsDrawnIn) {
  const Bounds column{{-0.1, 0, -0.1}, {0.1, 1, 0.1}};  // a tall rig fitted into the unit box
  const auto fill = [&](double aspect) {
    return testing::box_fill(compare_look_at(state_.camera.eye, state_.camera.target), compare_projection(aspect),
                             column);
  };
  state_.pixel_size = std::pair{880u, 330u};
  state_.frame(column);
  EXPECT_NEAR(fill(880.0 / 330), kFrameFill, 1e-9) << "framed for the view as last drawn";
  frame(ImVec2(150, 100));
  EXPECT_NEAR(fill(400.0 / 300), kFrameFill, 1e-9) << "fitted again to the view drawn";
  EXPECT_FALSE(state_.fit_pending);
  // The user's zoom stays: a later draw fits nothing.
  ImGui::GetIO().MouseWheel = 1;
  frame(ImVec2(150, 100));
  ImGui::GetIO().MouseWheel = 0;
  const double zoomed = fill(400.0 / 300);
  EXPECT_GT(zoomed, kFrameFill + 0.01);
  frame(ImVec2(150, 100));
  EXPECT_NEAR(fill(400.0 / 300), zoomed, 1e-9);
  // A preset chosen before the first draw wins over the framing waiting for it.
  state_.frame(column);
  state_.set_camera(kCameraPresets[1], {});
  frame(ImVec2(150, 100));
  EXPECT_NEAR(state_.camera.eye[2], kCameraPresets[1].eye[2], 1e-9);
}

TEST_F(ModelViewerTest, DividerDragStaysInRange) {
  // Just inside the handle's reach.
  frame(ImVec2(311, 200));
  press(0, true);
  frame(ImVec2(311, 200));
  EXPECT_EQ(state_.drag_mode, 3);
  frame(ImVec2(-500, 200));  // far beyond the view
  EXPECT_EQ(state_.split, 0.02f);
  frame(ImVec2(2000, 200));
  EXPECT_EQ(state_.split, 0.98f);
  frame(ImVec2(200, 200));
  EXPECT_FLOAT_EQ(state_.split, 0.25f);
  const auto eye = state_.camera.eye;
  press(0, false);
  frame(ImVec2(200, 200));
  EXPECT_EQ(state_.drag_mode, 255);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(state_.camera.eye[i], eye[i], 1e-12);  // the divider never turns the camera
  // Just outside the reach of the divider, now at x 200: an orbit.
  frame(ImVec2(187, 200));
  press(0, true);
  frame(ImVec2(187, 200));
  EXPECT_EQ(state_.drag_mode, 0);
  frame(ImVec2(150, 230));
  press(0, false);
  frame(ImVec2(150, 230));
  EXPECT_GT(std::fabs(state_.camera.eye[0] - eye[0]), 0.1);
  EXPECT_FLOAT_EQ(state_.split, 0.25f);
}

TEST_F(ModelViewerTest, DragModesByButtonAndModifier) {
  struct Case {
    int button;
    bool shift;
    std::uint8_t mode;
  };
  for (const Case c : {Case{0, false, 0}, Case{0, true, 1}, Case{1, false, 1}, Case{2, false, 2}}) {
    ImGui::GetIO().KeyShift = c.shift;
    frame(ImVec2(150, 100));
    press(c.button, true);
    frame(ImVec2(150, 100));
    EXPECT_EQ(state_.drag_mode, c.mode) << c.button;
    press(c.button, false);
    frame(ImVec2(150, 100));
    EXPECT_EQ(state_.drag_mode, 255);
    ImGui::GetIO().KeyShift = false;
  }
  // The middle button zooms with vertical motion only: down moves away.
  const double r = distance(state_.camera);
  drag(2, ImVec2(150, 100), ImVec2(190, 100));
  EXPECT_NEAR(distance(state_.camera), r, 1e-12);
  drag(2, ImVec2(150, 100), ImVec2(150, 200));
  EXPECT_NEAR(distance(state_.camera), r / std::pow(0.95, 1.0), 1e-9);
}

TEST_F(ModelViewerTest, ScrollComesCloserAndInputTakesTwoSteps) {
  frame(ImVec2(150, 100));
  const double r = distance(state_.camera);
  ImGui::GetIO().MouseWheel = 1;  // 50 points
  frame(ImVec2(150, 100));
  EXPECT_NEAR(distance(state_.camera), r * std::pow(0.95, 0.02 * 50), 1e-9);
  // An orbit frame steps twice: half of what one step would leave of the velocity is gone twice.
  press(0, true);
  frame(ImVec2(150, 100));
  state_.camera.yaw_velocity = 0;
  frame(ImVec2(160, 100));
  EXPECT_NEAR(state_.camera.yaw_velocity, 10 * -2 * kPi / 300 * 0.95 * 0.95, 1e-12);
  const ViewerResponse r2 = frame(ImVec2(160, 100));
  EXPECT_NEAR(state_.camera.yaw_velocity, 10 * -2 * kPi / 300 * 0.95 * 0.95 * 0.95, 1e-12);
  EXPECT_TRUE(r2.repaint);
  press(0, false);
}

TEST_F(ModelViewerTest, HoldKeyInHoldModeOnly) {
  ImGui::GetIO().KeyMap[ImGuiKey_Space] = 32;  // as the window's key codes have it
  const int space = ImGui::GetKeyIndex(ImGuiKey_Space);
  ImGui::GetIO().KeysDown['H'] = true;
  frame(ImVec2(150, 100));
  EXPECT_EQ(state_.holding, 0);  // split mode
  state_.hold_mode = 1;
  frame(ImVec2(150, 100));
  EXPECT_EQ(state_.holding, 1);
  EXPECT_EQ(port_.draws.back().frame.split, 1.0f);
  ImGui::GetIO().KeysDown['H'] = false;
  frame(ImVec2(150, 100));
  EXPECT_EQ(state_.holding, 0);
  EXPECT_EQ(port_.draws.back().frame.split, 0.0f);
  ImGui::GetIO().KeysDown[space] = true;
  frame(ImVec2(150, 100));
  EXPECT_EQ(state_.holding, 1);
  // Typing into a text field never holds.
  GImGui->WantTextInputNextFrame = 1;
  frame(ImVec2(150, 100));
  EXPECT_EQ(state_.holding, 0);
  ImGui::GetIO().KeysDown[space] = false;
  // No divider in hold mode: a press at the divider's place orbits.
  frame(ImVec2(300, 200));
  press(0, true);
  frame(ImVec2(300, 200));
  EXPECT_EQ(state_.drag_mode, 0);
  press(0, false);
  frame(ImVec2(300, 200));
}

TEST_F(ModelViewerTest, EmptyModelsStillDrawTheView) {
  before_ = std::make_shared<DrawAssets>();
  after_ = before_;
  frame(ImVec2(300, 200));
  press(0, true);
  frame(ImVec2(300, 200));
  EXPECT_EQ(state_.drag_mode, 0);  // no handle without content
  press(0, false);
  frame(ImVec2(300, 200));
  ASSERT_FALSE(port_.draws.empty());
  const CompareDraw& d = port_.draws.back();
  EXPECT_EQ(d.rect, (std::array<float, 4>{100, 50, 500, 350}));
  EXPECT_EQ(d.frame.viewer_id, state_.viewer_id);
  ASSERT_TRUE(d.frame.before_lines);
  EXPECT_TRUE(d.frame.before_lines->empty());
}

TEST_F(ModelViewerTest, PixelSizeFollowsTheScale) {
  ImGui::GetIO().DisplayFramebufferScale = ImVec2(1.5f, 1.5f);
  frame(ImVec2(0, 0));
  ASSERT_TRUE(state_.pixel_size);
  EXPECT_EQ(state_.pixel_size->first, 600u);
  EXPECT_EQ(state_.pixel_size->second, 450u);
}

TEST(CaptionTest, BoxIsTheTextPlusItsMargins) {
  ImGuiContext* context = testing::create_headless_imgui(ImVec2(400, 300));
  ImGui::NewFrame();
  ImDrawList& painter = *ImGui::GetForegroundDrawList();
  for (const char* text : {"BEFORE", "HOLD H FOR BEFORE", "", "A\nBB"}) {
    const ImVec2 size = caption_text_size(text);
    const CaptionBox left = viewer_caption(painter, 50, 10, 0, text);
    EXPECT_FLOAT_EQ(left.max.x - left.min.x, size.x + 24) << text;
    EXPECT_FLOAT_EQ(left.max.y - left.min.y, size.y + 6) << text;
    EXPECT_EQ(left.min.x, 50);
    EXPECT_EQ(left.min.y, 10);
    const CaptionBox right = viewer_caption(painter, 300, 10, 2, text);
    EXPECT_FLOAT_EQ(right.max.x, 300);
    const CaptionBox centre = viewer_caption(painter, 200, 10, 1, text);
    EXPECT_NEAR(200 - centre.min.x, centre.max.x - 200, 1e-3);
  }
  // Three points between letters: each letter widens the text by its advance plus 3.
  EXPECT_GT(caption_text_size("AB").x, caption_text_size("A").x + 3);
  EXPECT_FLOAT_EQ(caption_text_size("A\nBB").y, 22);
  ImGui::EndFrame();
  ImGui::DestroyContext(context);
}

}  // namespace
}  // namespace vantolin::ui
