// A capture of a textured sample through the compare view beside Blender 3.4's workbench render of it from the same
// camera: the pixels the model covers in ours (away from the clear colour) against Blender's.
#include <gtest/gtest.h>

#include <glad/gl.h>

#include <sstream>
#include <variant>

#include "vantolin-app/tests/blender_workbench.h"
#include "vantolin-app/tests/egl_context.h"
#include "vantolin-app/view3d/gl_renderer.h"
#include "vantolin-codecs/codec_set.h"
#include "vantolin-core/image/io/png_reader.h"
#include "vantolin-core/model/gltf/read/read.h"
#include "vantolin-core/tests/gltf_samples.h"
#include "vantolin-core/tests/interop_tools.h"
#include "vantolin-ui/draw/scene.h"
#include "vantolin-ui/view3d/viewer.h"

namespace vantolin::app {
namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t kW = 320;
constexpr std::uint32_t kH = 240;

// The split is 1 and both sides get the same assets, so the before side fills the whole capture.
// The model's size, its centre and the camera are passed to Blender from the values used here, so
// any shift between the outlines comes from the drawing.
TEST(CompareBlender, CaptureSilhouetteMatchesWorkbench) {
  ASSERT_TRUE(fs::exists(core::testing::kSamples))
      << "assimp-testmodels is missing (scripts/install-deps.sh installs it)";
  ASSERT_TRUE(core::testing::have_tool("blender")) << "Blender comes with scripts/install-deps.sh";
  auto gl = testing::EglContext::shared(64, 64);
  ASSERT_TRUE(gl.ok()) << gl.error();
  auto made = GlView3dRenderer::create();
  ASSERT_TRUE(made.ok()) << made.error();
  GlView3dRenderer& renderer = **made;
  const codecs::CodecSet codecs;
  const fs::path path = core::testing::kSamples / "BoxTextured-glTF-Binary/BoxTextured.glb";
  auto document = core::load_gltf(core::testing::read_file(path));
  ASSERT_TRUE(document.ok()) << path;
  ui::DrawScene scene = ui::build_draw_scene(*document, {.decoders = &codecs});
  ASSERT_FALSE(scene.assets.textures.empty());
  // Scales scene.size to 2 units: a size of 0.5 gives f = 4. The script's pivot scales about the
  // origin in the same way, so the centre below needs the same factor.
  const double f = 2.0 / scene.size;
  for (ui::DrawNode& node : scene.assets.nodes)
    node.world = core::mat4_mul({f, 0, 0, 0, 0, f, 0, 0, 0, 0, f, 0, 0, 0, 0, 1}, node.world);
  const std::array<double, 3> centre{scene.center[0] * f, scene.center[1] * f, scene.center[2] * f};
  auto assets = std::make_shared<const ui::DrawAssets>(scene.assets);
  // From below the grid's plane, which hides the grid, so only the model differs from the clear colour.
  ui::ViewerState viewer;
  const double yaw = 0.7, pitch = -0.35, distance = 3.2;
  // The eye lies 3.2 from the target: the offset is about (1.94, −1.10, 2.30), and its negative y
  // puts it below the model.
  viewer.camera.target = centre;
  viewer.camera.eye = {centre[0] + distance * std::sin(yaw) * std::cos(pitch), centre[1] + distance * std::sin(pitch),
                       centre[2] + distance * std::cos(yaw) * std::cos(pitch)};
  auto queue = std::make_shared<ui::CaptureQueue>();
  const auto id = queue->push(ui::build_capture_frame(viewer, kW, kH, 1, assets, assets, nullptr, nullptr), kW, kH);
  // A capture may need several rounds. glFinish completes the submitted GPU work before the next
  // round asks for it, and the limit of 20 turns a stuck capture into a failure at the assertion
  // below.
  for (int frame = 0; frame < 20 && !queue->is_done(id); ++frame) {
    ui::CaptureCallback callback(queue, queue->hand_out());
    renderer.capture_prepare(callback);
    glFinish();
  }
  auto result = queue->take(id);
  ASSERT_TRUE(result && std::holds_alternative<ui::CaptureImage>(*result));
  const ui::CaptureImage& ours = std::get<ui::CaptureImage>(*result);
  ASSERT_EQ(ours.width, kW);

  const fs::path dir = core::testing::scratch_dir("compare-blender");
  const fs::path script = dir / "render.py";
  core::testing::write_text(script, std::string(testing::kWorkbenchRenderScript));
  std::ostringstream line;
  // 17 significant digits carry a double through text unchanged; the default of 6 would move
  // Blender's camera slightly.
  line.precision(17);
  // The script splits this line at single spaces, so the order must match its argument list and
  // the path must hold no space. f stands twice, for sx and s.
  line << path.string() << ' ' << f << ' ' << f << ' ' << viewer.camera.eye[0] << ' ' << viewer.camera.eye[1] << ' '
       << viewer.camera.eye[2] << ' ' << centre[0] << ' ' << centre[1] << ' ' << centre[2];
  // The exit code option makes a Python error in the script end Blender with 3, which the check
  // below sees. The script takes its own arguments from after the "--".
  const std::string command = std::string(VANTOLIN_SOURCE_DIR) + "/scripts/with-xvfb.sh blender -b --factory-startup " +
                              "--python-exit-code 3 --python '" + script.string() + "' -- '" + dir.string() + "' '" +
                              line.str() + "' >'" + (dir / "blender.log").string() + "' 2>&1";
  ASSERT_EQ(core::testing::run(command), 0) << "Blender failed; see " << (dir / "blender.log");
  auto png = core::decode_png(core::testing::read_file(dir / "render-0.png"));
  ASSERT_TRUE(png.ok());
  ASSERT_EQ(png->width, kW);
  ASSERT_EQ(png->height, kH);
  std::uint64_t both = 0, either = 0;
  for (std::uint32_t y = 0; y < kH; ++y) {
    for (std::uint32_t x = 0; x < kW; ++x) {
      const std::uint8_t* p = &ours.rgba[(std::size_t{y} * kW + x) * 4];
      // Half covered or more: well away from the clear colour (21, 22, 26) towards the lit texture.
      const int away = std::max({std::abs(p[0] - 21), std::abs(p[1] - 22), std::abs(p[2] - 26)});
      // A channel must differ by more than 40: (61, 22, 26) counts as background, (62, 22, 26) as
      // model.
      const bool mine = away > 40;
      // The script renders on a transparent film, so alpha above 127 means about half covered or
      // more.
      const bool theirs = png->rgba[(std::size_t{y} * kW + x) * 4 + 3] > 127;
      both += mine && theirs;
      either += mine || theirs;
    }
  }
  // Two empty pictures would divide 0 by 0 below. At least 1001 of the 76800 pixels must be
  // covered.
  ASSERT_GT(either, 1000u);
  const double iou = static_cast<double>(both) / static_cast<double>(either);
  EXPECT_GE(iou, 0.95);
  std::cout << "BoxTextured capture: IoU " << iou << "\n";
}

}  // namespace
}  // namespace vantolin::app
