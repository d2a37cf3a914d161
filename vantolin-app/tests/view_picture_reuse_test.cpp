// A 3D view whose inputs are unchanged keeps its resolved picture instead of drawing it again,
// and every kind of change draws it anew, exactly as a fresh renderer draws that frame.
#include <gtest/gtest.h>

#include <glad/gl.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "vantolin-app/tests/egl_context.h"
#include "vantolin-app/view3d/gl_renderer.h"
#include "vantolin-ui/tests/view3d_fixture.h"
#include "vantolin-ui/view3d/viewer.h"
#include "vantolin-ui/view3d/widget.h"

namespace vantolin::app {
namespace {

using ui::testing::assets_of;
using ui::testing::cube_mesh;
using ui::testing::mesh_node;
using ui::testing::translation;

// Default picture size for the cases. It differs from the 64x64 asked for in SetUp, and only the
// "size" case leaves it, drawing 161x120.
constexpr std::uint32_t kW = 160;
constexpr std::uint32_t kH = 120;

// One view's pixels as read back. The defaulted comparison covers the bytes and both dimensions,
// so a match means an identical picture, with no tolerance.
struct Picture {
  std::vector<std::uint8_t> rgba;
  std::uint32_t width = 0, height = 0;
  friend bool operator==(const Picture&, const Picture&) = default;
  // GoogleTest finds this by argument-dependent lookup, so a failed comparison prints "160x120
  // picture" and not the whole byte vector.
  friend void PrintTo(const Picture& p, std::ostream* os) { *os << p.width << "x" << p.height << " picture"; }
};

// A lit cube, a textured quad beside it and a second cube behind, which the cases change.
std::shared_ptr<ui::DrawAssets> base_scene() {
  // Corners run counter-clockwise from the lower left, and the two triangles share the diagonal
  // from corner 0 to corner 2.
  auto quad = std::make_shared<ui::DrawMesh>();
  quad->positions = {-0.6f, -0.6f, 0, 0.6f, -0.6f, 0, 0.6f, 0.6f, 0, -0.6f, 0.6f, 0};
  quad->normals = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1};
  quad->uvs = std::vector<float>{0, 0, 1, 0, 1, 1, 0, 1};
  quad->indices = {0, 1, 2, 0, 2, 3};
  quad->id = ui::next_draw_resource_id();
  ui::DrawMaterial red;
  red.diffuse = {0.8f, 0.3f, 0.2f};
  ui::DrawMaterial textured;
  // An index into assets->textures, which is filled only further down, so the texture has to be
  // pushed first and stay at position 0.
  textured.texture = 0;
  // The cases reach nodes, meshes and materials by position: node 0 is the left cube, node 1 the
  // textured quad, node 2 the cube behind. Reordering them changes what the cases test.
  auto assets = assets_of({cube_mesh(0.8), quad, cube_mesh(0.5)},
                          {mesh_node(0, translation(-0.7, 0, 0), red), mesh_node(1, translation(0.7, 0, 0), textured),
                           mesh_node(2, translation(0, 0.6, -1.5), red)});
  // A 2x2 checkerboard: black, white in the first row and white, black in the second. Its hard
  // contrast is what lets a change of filtering show in the pixels.
  ui::DrawTexture t;
  t.key = ui::next_draw_resource_id();
  t.width = t.height = 2;
  t.pixels = std::make_shared<const std::vector<std::uint8_t>>(
      std::vector<std::uint8_t>{0, 0, 0, 255, 255, 255, 255, 255, 255, 255, 255, 255, 0, 0, 0, 255});
  assets->textures.push_back(t);
  return assets;
}

// What one case changes: the view's state, the scene in place, or the frame handed over.
struct Inputs {
  ui::View3dState state;
  std::shared_ptr<ui::DrawAssets> scene;  // the view's scene, changed in place by some cases
  std::optional<std::uint64_t> selected;
  std::uint32_t width = kW, height = kH;
  // Runs last, on the finished frame, for inputs that are set on the frame here and not through
  // the state, such as the grid lines and the clear colour. Empty means no edit.
  std::function<void(ui::SingleViewFrame&)> frame_edit;

  // Builds a new frame on every call from a copy of the state, so edits made between two draws are
  // picked up. The scene pointer is shared and not cloned, so an edit in place reaches the next
  // frame behind the same pointer.
  ui::SingleViewFrame frame() const {
    ui::View3dState s = state;
    s.scene = scene;
    ui::SingleViewFrame f = ui::single_view_frame(s, ImVec2(0, 0), ImVec2(float(width), float(height)), selected);
    if (frame_edit) frame_edit(f);
    return f;
  }
};

Inputs base_inputs() {
  Inputs in;
  // A new id gives each set of inputs its own pass count, although the cases of one test share a
  // renderer. Without it the expected counts of 1 and 2 would carry over from case to case.
  in.state.viewer_id = ui::next_viewer_id();
  in.state.camera = {{0, 0, 0}, 4, 0.3, 0.3};
  in.state.ambient = 0.4;
  in.state.sun = 1;
  in.scene = base_scene();
  return in;
}

class ViewPictureReuseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto gl = testing::EglContext::shared(64, 64);
    ASSERT_TRUE(gl.ok()) << gl.error();
    // glGetError hands back one recorded error per call, so it is called until none is left. An
    // error left over from earlier work on the shared context would otherwise fail the check in
    // draw().
    while (glGetError() != GL_NO_ERROR) {
    }
    renderer_ = make();
    ASSERT_NE(renderer_, nullptr);
  }
  void TearDown() override { renderer_.reset(); }

  static std::unique_ptr<GlView3dRenderer> make() {
    auto made = GlView3dRenderer::create();
    // EXPECT and not ASSERT, because a fatal assertion can't be used in a function that returns a
    // value. On failure the result is null, which SetUp checks.
    EXPECT_TRUE(made.ok()) << made.error();
    return made.ok() ? std::move(*made) : nullptr;
  }
  // Draws and reads the view back by its viewer id, whether or not the renderer made a new pass.
  // The error check afterwards covers both the drawing and the read-back. The width and height
  // should be those the frame was built with.
  static Picture draw(GlView3dRenderer& renderer, const ui::SingleViewFrame& frame, std::uint32_t w, std::uint32_t h,
                      GlView3dRenderer::Reuse reuse = GlView3dRenderer::Reuse::IfSame) {
    renderer.draw_view(frame, w, h, reuse);
    Picture p;
    p.rgba = renderer.read_view(frame.viewer_id, &p.width, &p.height);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    return p;
  }
  // The frame as a renderer that never saw the view draws it.
  static Picture fresh(const ui::SingleViewFrame& frame, std::uint32_t w, std::uint32_t h) {
    auto other = make();
    return draw(*other, frame, w, h);
  }
  // Drawing passes made so far for this view; a reused picture adds none. The report is
  // dereferenced unchecked, so the view must have been drawn first.
  std::uint64_t passes(std::uint64_t viewer_id) const { return renderer_->view_report(viewer_id)->passes; }

  std::unique_ptr<GlView3dRenderer> renderer_;
};

TEST_F(ViewPictureReuseTest, TheSameInputsTwiceDrawOnceAndShowTheSamePicture) {
  Inputs in = base_inputs();
  in.selected = 0;
  const std::uint64_t id = in.state.viewer_id;
  const Picture first = draw(*renderer_, in.frame(), kW, kH);
  EXPECT_EQ(passes(id), 1u);
  // A frame built again from the same state: new lists and a new copy of the scene, the same bytes.
  in.scene = std::make_shared<ui::DrawAssets>(in.scene->clone());
  const Picture second = draw(*renderer_, in.frame(), kW, kH);
  EXPECT_EQ(passes(id), 1u);
  EXPECT_EQ(second, first);
  // Matching the first picture alone would not show that the first one was right, hence the
  // comparison with a fresh renderer.
  EXPECT_EQ(second, fresh(in.frame(), kW, kH));
  // One draw for each of the three nodes, still reported after a frame that was reused.
  EXPECT_EQ(renderer_->view_report(id)->draws, 3u);
  // Asked never to reuse, as a capture is, it draws every time.
  draw(*renderer_, in.frame(), kW, kH, GlView3dRenderer::Reuse::Never);
  EXPECT_EQ(draw(*renderer_, in.frame(), kW, kH, GlView3dRenderer::Reuse::Never), first);
  // One pass from the first draw, none from the reused one, and two from the draws that forbid
  // reuse.
  EXPECT_EQ(passes(id), 3u);
}

// Each case alters one input after a picture has been kept, then checks three things: a new pass
// was made, the pixels changed, and they equal a fresh renderer's. A new kind of input to the view
// needs a case here.
TEST_F(ViewPictureReuseTest, EveryKindOfChangeDrawsAsAFreshRendererDoes) {
  const std::vector<std::pair<std::string, std::function<void(Inputs&)>>> cases = {
      {"camera", [](Inputs& in) { in.state.camera.yaw += 0.05; }},
      {"size", [](Inputs& in) { in.width += 1; }},
      {"sun", [](Inputs& in) { in.state.sun = 0.5; }},
      // In place, through the same shared scene: no flag says it changed.
      {"material colour",
       [](Inputs& in) {
         in.scene->nodes[0].materials[0].diffuse = {0.2f, 0.8f, 0.3f};
       }},
      {"hidden node", [](Inputs& in) { in.scene->nodes[2].visible = 0; }},
      {"node moved", [](Inputs& in) { in.scene->nodes[2].world = translation(0.3, 0.6, -1.5); }},
      {"texture re-upload",
       [](Inputs& in) {
         ui::DrawTexture& t = in.scene->textures[0];
         // The new pixels come with a new key, while the texture keeps its index, so the material
         // needs no change.
         t.key = ui::next_draw_resource_id();
         t.pixels = std::make_shared<const std::vector<std::uint8_t>>(
             std::vector<std::uint8_t>{255, 0, 0, 255, 0, 0, 255, 255, 0, 0, 255, 255, 255, 0, 0, 255});
       }},
      {"pose",
       [](Inputs& in) {
         ui::PosedVertices posed;
         // The pose names its mesh by id and carries its own vertices; the mesh and its id stay as
         // they were. Starting at 1 and stepping by 3 touches only the y values, raising the cube
         // by 0.3.
         posed.mesh_id = in.scene->meshes[0]->id;
         posed.positions = in.scene->meshes[0]->positions;
         for (std::size_t i = 1; i < posed.positions.size(); i += 3) posed.positions[i] += 0.3f;
         posed.normals = in.scene->meshes[0]->normals;
         in.scene->posed = {posed};
       }},
      {"selection", [](Inputs& in) { in.selected = 1; }},
      {"grid off", [](Inputs& in) { in.frame_edit = [](ui::SingleViewFrame& f) { f.grid_lines.clear(); }; }},
      {"wireframe", [](Inputs& in) { in.state.view_mode = 1; }},
      {"vertex colour", [](Inputs& in) { in.state.view_mode = 2; }},
      {"filtering",
       [](Inputs& in) {
         in.state.filtering = {ui::TextureFiltering::Point, 0};
       }},
      {"clear colour", [](Inputs& in) { in.frame_edit = [](ui::SingleViewFrame& f) {
                                          f.clear = {0.2f, 0, 0, 1};
                                        }; }},
  };
  for (const auto& [name, change] : cases) {
    SCOPED_TRACE(name);
    // Built anew for each case, so one case's edits, including those to the scene in place, can't
    // leak into the next.
    Inputs in = base_inputs();
    const std::uint64_t id = in.state.viewer_id;
    const Picture before = draw(*renderer_, in.frame(), kW, kH);
    // Shows that the unchanged view is being reused, so the second pass counted below can only
    // come from the change.
    draw(*renderer_, in.frame(), kW, kH);
    ASSERT_EQ(passes(id), 1u);
    change(in);
    // Uses the size after the change, which differs from kW by kH only in the "size" case.
    const Picture after = draw(*renderer_, in.frame(), in.width, in.height);
    EXPECT_EQ(passes(id), 2u);
    // Guards the case itself: a change with no visible effect would match the fresh renderer even
    // if a stale picture were shown.
    EXPECT_NE(after, before);  // the change shows
    EXPECT_EQ(after, fresh(in.frame(), in.width, in.height));
    // Kept while it stays so.
    EXPECT_EQ(draw(*renderer_, in.frame(), in.width, in.height), after);
    EXPECT_EQ(passes(id), 2u);
  }
}

TEST_F(ViewPictureReuseTest, AViewComingBackToEarlierInputsDrawsThemAgain) {
  // Only the picture drawn last is kept: A, B, A is three passes, and the last shows A.
  Inputs in = base_inputs();
  const std::uint64_t id = in.state.viewer_id;
  const Picture a = draw(*renderer_, in.frame(), kW, kH);
  in.state.camera.yaw += 0.2;
  draw(*renderer_, in.frame(), kW, kH);
  // Pictures are compared byte for byte, so taking the 0.2 off again must bring back a yaw that
  // draws the same pixels.
  in.state.camera.yaw -= 0.2;
  EXPECT_EQ(draw(*renderer_, in.frame(), kW, kH), a);
  EXPECT_EQ(passes(id), 3u);
}

// The before/after view: both scenes, one camera, the divider.
struct CompareInputs {
  ui::ViewerState viewer;
  // Two separate calls, so the sides share no mesh or texture ids, and a case can edit one side
  // without touching the other.
  std::shared_ptr<ui::DrawAssets> before = base_scene(), after = base_scene();
  ui::SharedLines after_lines;

  // Gives the first cube another colour on the after side, so moving the split changes more than
  // the divider.
  CompareInputs() { after->nodes[0].materials[0].diffuse = {0.2f, 0.3f, 0.9f}; }

  ui::CompareDraw draw() const {
    const std::array<float, 4> rect{0, 0, float(kW), float(kH)};
    ui::ViewFrame f = viewer.view_frame(rect, before, after);
    // Set before the frame is moved into build_compare_draw. Null lines, the default, are what the
    // "rig lines" case starts from.
    f.after_lines = after_lines;
    return ui::build_compare_draw(std::move(f), rect);
  }
};

// The compare counterpart of the fixture's draw(), always at kW by kH and with no choice about
// reuse.
Picture draw_compare(GlView3dRenderer& renderer, const ui::CompareDraw& draw) {
  renderer.draw_compare_view(draw, kW, kH);
  Picture p;
  p.rgba = renderer.read_view(draw.frame.viewer_id, &p.width, &p.height);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  return p;
}

TEST_F(ViewPictureReuseTest, TheCompareViewKeepsItsPictureUntilAnInputChanges) {
  const std::vector<std::pair<std::string, std::function<void(CompareInputs&)>>> cases = {
      {"split", [](CompareInputs& in) { in.viewer.split = 0.3f; }},
      {"camera",
       [](CompareInputs& in) {
         // Only the first value differs from the camera set before the first draw.
         in.viewer.set_camera({0.4, 0.5, 3.0});
       }},
      {"shading", [](CompareInputs& in) { in.viewer.shading = ui::ShadingModel::Pbr; }},
      {"grey", [](CompareInputs& in) { in.viewer.grey = 1; }},
      {"wireframe", [](CompareInputs& in) { in.viewer.render_mode = ui::RenderMode::Wireframe; }},
      {"overlay", [](CompareInputs& in) { in.viewer.render_mode = ui::RenderMode::Overlay; }},
      {"filtering",
       [](CompareInputs& in) {
         in.viewer.filtering = {ui::TextureFiltering::Point, 0};
       }},
      {"after material in place",
       [](CompareInputs& in) {
         in.after->nodes[1].materials[0].diffuse = {0.1f, 0.9f, 0.1f};
       }},
      {"before pose",
       [](CompareInputs& in) {
         ui::PosedVertices posed;
         posed.mesh_id = in.before->meshes[0]->id;
         posed.positions = in.before->meshes[0]->positions;
         // Starting at 0 touches only the x values, shifting the cube by 0.25 on the before side
         // alone.
         for (std::size_t i = 0; i < posed.positions.size(); i += 3) posed.positions[i] += 0.25f;
         posed.normals = in.before->meshes[0]->normals;
         in.before->posed = {posed};
       }},
      {"rig lines",
       [](CompareInputs& in) {
         // Two vertices make one diagonal segment, given to the after side only.
         in.after_lines = std::make_shared<const std::vector<ui::LineVertex>>(
             std::vector<ui::LineVertex>{{{-1, -1, 0}, {1, 1, 0, 1}}, {{1, 1, 0}, {1, 1, 0, 1}}});
       }},
  };
  for (const auto& [name, change] : cases) {
    SCOPED_TRACE(name);
    CompareInputs in;
    // Set before the first draw, so that the kept picture already has this camera and the case's
    // change is the only difference.
    in.viewer.set_camera({0, 0.5, 3.0});
    const std::uint64_t id = in.viewer.viewer_id;
    const Picture before = draw_compare(*renderer_, in.draw());
    EXPECT_EQ(draw_compare(*renderer_, in.draw()), before);
    ASSERT_EQ(passes(id), 1u);
    change(in);
    const Picture after = draw_compare(*renderer_, in.draw());
    EXPECT_EQ(passes(id), 2u);
    EXPECT_NE(after, before);
    auto other = make();
    // The draw is built again from the same inputs for a renderer that has never seen the view, as
    // fresh() does for a single view.
    EXPECT_EQ(after, draw_compare(*other, in.draw()));
    EXPECT_EQ(draw_compare(*renderer_, in.draw()), after);
    EXPECT_EQ(passes(id), 2u);
  }
}

}  // namespace
}  // namespace vantolin::app
