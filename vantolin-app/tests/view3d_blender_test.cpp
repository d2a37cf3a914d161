// The 3D renderer beside Blender 3.4's workbench renders of the same glTF samples from the same
// camera (45° vertical, 320 × 240, transparent film, under a virtual X server): the pixels we
// cover (alpha above one half) against Blender's.
#include <gtest/gtest.h>

#include <glad/gl.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <sstream>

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
#include "vantolin-ui/view3d/widget.h"

namespace vantolin::app {
namespace {

namespace fs = std::filesystem;

// Both images must have this size, because the comparison reads them with one shared offset.
constexpr std::uint32_t kW = 320;
constexpr std::uint32_t kH = 240;

// Bounds of the covered pixels, both ends included. It starts inside out, so the first add sets
// all four sides; with no pixels it stays at 1 << 30 and -1.
struct Box {
  int min_x = 1 << 30, min_y = 1 << 30, max_x = -1, max_y = -1;
  void add(int x, int y) {
    min_x = std::min(min_x, x), min_y = std::min(min_y, y), max_x = std::max(max_x, x), max_y = std::max(max_y, y);
  }
};

struct Model {
  const char* file;
  bool mirrored;
};

// Draws every model with our renderer first, collecting one argument per model, then starts
// Blender once for all of them and compares the images pair by pair.
TEST(View3dBlender, CoverageMatchesWorkbenchRenders) {
  ASSERT_TRUE(fs::exists(core::testing::kSamples))
      << "assimp-testmodels is missing (scripts/install-deps.sh installs it)";
  ASSERT_TRUE(core::testing::have_tool("blender")) << "Blender comes with scripts/install-deps.sh";
  auto gl = testing::EglContext::shared(64, 64);
  ASSERT_TRUE(gl.ok()) << gl.error();
  auto made = GlView3dRenderer::create();
  ASSERT_TRUE(made.ok()) << made.error();
  GlView3dRenderer& renderer = **made;
  const codecs::CodecSet codecs;
  const Model models[] = {{"BoxTextured-glTF-Binary/BoxTextured.glb", false},
                          {"2CylinderEngine-glTF-Binary/2CylinderEngine.glb", false},
                          {"2CylinderEngine-glTF-Binary/2CylinderEngine.glb", true}};
  const fs::path dir = core::testing::scratch_dir("view3d-blender");
  // Entry i belongs to models[i] and to Blender's render-i.png, so the order must stay the same
  // throughout.
  std::vector<std::vector<std::uint8_t>> ours;
  std::string lines;
  for (const Model& model : models) {
    const fs::path path = core::testing::kSamples / model.file;
    auto document = core::load_gltf(core::testing::read_file(path));
    ASSERT_TRUE(document.ok()) << path;
    ui::DrawScene scene = ui::build_draw_scene(*document, {.decoders = &codecs});
    // Scaled to about 2 units across (the engine is 745 across: its far side would pass the far
    // plane), and mirrored in x when asked, here and in Blender alike.
    const double f = 2.0 / scene.size, fx = model.mirrored ? -f : f;
    // The scale stands to the left of the node's matrix, so it also shrinks the distances between
    // nodes, not just each mesh.
    for (ui::DrawNode& node : scene.assets.nodes)
      node.world = core::mat4_mul({fx, 0, 0, 0, 0, f, 0, 0, 0, 0, f, 0, 0, 0, 0, 1}, node.world);
    // The camera aims at this centre, so it has to move with the nodes.
    scene.center = {scene.center[0] * fx, scene.center[1] * f, scene.center[2] * f};
    scene.size = 2;
    ui::View3dState state;
    state.viewer_id = ui::next_viewer_id();
    // This copies the assets, so it must come after the nodes are scaled.
    state.scene = std::make_shared<const ui::DrawAssets>(scene.assets);
    state.camera.target = scene.center;
    state.camera.distance = scene.size * 1.6;
    state.camera.yaw = 0.7;
    state.camera.pitch = 0.35;
    ui::SingleViewFrame frame = ui::single_view_frame(state, ImVec2(0, 0), ImVec2(kW, kH), {});
    // Grid lines would add covered pixels that belong to no model.
    frame.grid_lines.clear();
    frame.clear[3] = 0;  // resolved alpha is then the share of samples covered, as Blender's is
    renderer.draw_view(frame, kW, kH);
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    std::uint32_t w = 0, h = 0;
    ours.push_back(renderer.read_view(state.viewer_id, &w, &h));
    ASSERT_EQ(w, kW);
    const auto eye = state.camera.eye();
    std::ostringstream line;
    // 17 digits carry a double through text unchanged; the stream's default of 6 would give
    // Blender a slightly different camera.
    line.precision(17);
    line << path.string() << ' ' << fx << ' ' << f << ' ' << eye[0] << ' ' << eye[1] << ' ' << eye[2] << ' '
         << scene.center[0] << ' ' << scene.center[1] << ' ' << scene.center[2];
    // The quotes keep the path and its eight numbers together as one shell argument.
    lines += " '" + line.str() + "'";
  }
  const fs::path script = dir / "render.py";
  core::testing::write_text(script, std::string(testing::kWorkbenchRenderScript));
  // Without --python-exit-code, Blender would exit with 0 even after an exception in the script.
  // It leaves whatever follows the bare "--" to the script: the output directory, then one
  // argument per model.
  const std::string command = std::string(VANTOLIN_SOURCE_DIR) + "/scripts/with-xvfb.sh blender -b --factory-startup " +
                              "--python-exit-code 3 --python '" + script.string() + "' -- '" + dir.string() + "'" +
                              lines + " >'" + (dir / "blender.log").string() + "' 2>&1";
  ASSERT_EQ(core::testing::run(command), 0) << "Blender failed; see " << (dir / "blender.log");
  for (std::size_t i = 0; i < ours.size(); ++i) {
    auto png = core::decode_png(core::testing::read_file(dir / ("render-" + std::to_string(i) + ".png")));
    ASSERT_TRUE(png.ok()) << i;
    ASSERT_EQ(png->width, kW);
    ASSERT_EQ(png->height, kH);
    std::uint64_t both = 0, either = 0;
    Box our_box, their_box;
    for (std::uint32_t y = 0; y < kH; ++y) {
      for (std::uint32_t x = 0; x < kW; ++x) {
        const std::size_t p = (std::size_t{y} * kW + x) * 4;
        const bool mine = ours[i][p + 3] > 127;
        const bool theirs = png->rgba[p + 3] > 127;
        // A bool adds 0 or 1, so these count the pixels covered in both images and in at least
        // one.
        both += mine && theirs;
        either += mine || theirs;
        if (mine) our_box.add(int(x), int(y));
        if (theirs) their_box.add(int(x), int(y));
      }
    }
    // Two blank images must not pass as a match, and the division below needs a count above 0.
    ASSERT_GT(either, 1000u) << models[i].file;
    // Intersection over union: 9,500 shared pixels out of 10,000 covered by either give 0.95,
    // which just passes.
    const double iou = static_cast<double>(both) / static_cast<double>(either);
    EXPECT_GE(iou, 0.95) << models[i].file << (models[i].mirrored ? " mirrored" : "");
    // A thin part missing at the rim hardly changes the ratio but moves a side of the box, so each
    // side is also held to within 2 pixels.
    EXPECT_NEAR(our_box.min_x, their_box.min_x, 2) << models[i].file;
    EXPECT_NEAR(our_box.max_x, their_box.max_x, 2) << models[i].file;
    EXPECT_NEAR(our_box.min_y, their_box.min_y, 2) << models[i].file;
    EXPECT_NEAR(our_box.max_y, their_box.max_y, 2) << models[i].file;
    std::cout << models[i].file << (models[i].mirrored ? " mirrored" : "") << ": IoU " << iou << "\n";
  }
}

}  // namespace
}  // namespace vantolin::app
