// The On model view drawn in a real OpenGL 3.3 context (surfaceless EGL): a model's texture
// palette-reduced in Images shows on the model as the result and, held, as the source; the
// colours are counted by PIL.
#include <gtest/gtest.h>

#include <glad/gl.h>

#include <fstream>
#include <string>

#include "foundation/tests/node_tool.h"
#include "foundation/tests/scratch.h"
#include "vantolin-app/tests/egl_context.h"
#include "vantolin-app/view3d/gl_renderer.h"
#include "vantolin-core/image/encode/codecless_decoder.h"
#include "vantolin-core/model/gltf/write/write.h"
#include "vantolin-ui/images/settings_groups.h"
#include "vantolin-ui/images/worker.h"
#include "vantolin-ui/models/open.h"
#include "vantolin-ui/models/update.h"
#include "vantolin-ui/models/view_scenes.h"
#include "vantolin-ui/models/worker.h"
#include "vantolin-ui/on_model/refresh.h"
#include "vantolin-ui/on_model/state.h"
#include "vantolin-ui/tests/draw_fixture.h"
#include "vantolin-ui/tests/fake_host.h"

namespace vantolin::app {
namespace {

// Builds a textured quad as a GLB in memory, passes it through the Models and Images workspaces,
// and checks the pixels the renderer gives back. The model has to be open before its texture has
// an image entry, and that entry's group needs the palette settings and a finished result before
// the On model view is refreshed. The view is then drawn twice from one camera, and a Python
// script compares both pictures with the source and result textures.
constexpr std::uint32_t kTexture = 16;

// One quad in z = 0 facing the camera, with a 16 × 16 texture of 256 colours as its base colour.
std::vector<std::uint8_t> textured_quad_glb() {
  using namespace ui::testing;
  // The v coordinates run opposite to y, since glTF puts v = 0 at the image's top row: the corner
  // at y = 1 gets v = 0, so the texture stands upright.
  const std::vector<double> positions{0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
  const std::vector<double> uvs{0, 1, 1, 1, 1, 0, 0, 0};
  // The list after the JSON supplies the accessors by position: 0 the positions, 1 the texture
  // coordinates, 2 the indices of the two triangles.
  core::GltfDocument document = document_of(
      R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],"nodes":[{"mesh":0,"name":"Quad"}],)"
      R"("meshes":[{"name":"Quad","primitives":[{"attributes":{"POSITION":0,"TEXCOORD_0":1},"indices":2,)"
      R"("material":0}]}],"materials":[{"name":"Paint","pbrMetallicRoughness":{"baseColorTexture":{"index":0}}}],)"
      R"("textures":[{"source":0}]})",
      {vec3(positions), vec2(uvs), scalar_u32({0, 1, 2, 0, 2, 3})});
  // Red and green alone make each texel unique, as they step by 16 with x and y from 8 to 248.
  // Blue falls from 255 to 255 - 120 - 105 = 30, so no channel wraps.
  std::vector<std::uint8_t> rgba;
  for (std::uint32_t y = 0; y < kTexture; ++y)
    for (std::uint32_t x = 0; x < kTexture; ++x)
      rgba.insert(rgba.end(),
                  {std::uint8_t(x * 16 + 8), std::uint8_t(y * 16 + 8), std::uint8_t(255 - x * 8 - y * 7), 255});
  auto png = core::encodeRgba8(rgba, kTexture, kTexture, 6);
  // EXPECT, because gtest's ASSERT macros need a function returning void; a failed encode goes on
  // with empty bytes.
  EXPECT_TRUE(png.ok());
  // The JSON's texture names source 0, which is this image.
  document.images.push_back(
      core::GltfImage{.bytes = png.ok() ? *png : std::vector<std::uint8_t>{}, .mime_type = "image/png"});
  auto glb = core::write_glb(document);
  EXPECT_TRUE(glb) << glb.error();
  return glb ? *glb : std::vector<std::uint8_t>{};
}

TEST(OnModelRender, APaletteReducedTextureShowsOnTheModelAndHeldTheSourceShows) {
  auto gl = testing::EglContext::shared(64, 64);
  ASSERT_TRUE(gl.ok()) << gl.error();
  // glGetError hands back one recorded error per call, so this loops until none is left; an older
  // one would otherwise fail the check after drawing.
  while (glGetError() != GL_NO_ERROR) {
  }
  auto made = GlView3dRenderer::create();
  ASSERT_TRUE(made.ok()) << made.error();
  // Declared after gl, so it is destroyed first.
  std::unique_ptr<GlView3dRenderer> renderer = std::move(*made);

  // The model opened as the Models workspace opens it, its texture in Images.
  ui::ImagesWorkspace images{ui::PipelineRemote::run_inline(ui::pipeline_runner(nullptr, [] { return 0.0; }))};
  ui::ModelsWorkspace models(
      ui::ModelsRemote::run_inline(ui::make_runner<ui::ModelJob, ui::ModelReply>([](ui::ModelJob job) {
        return ui::run_models_job(ui::ModelsWorkerContext{nullptr, nullptr}, std::move(job));
      })),
      nullptr);
  ui::ScenesWorkspace scenes;
  core::MessageLog log;
  ui::testing::FakeHost host;
  ASSERT_TRUE(
      ui::open_model_glb(models, "quad.glb", std::nullopt, textured_quad_glb(), images, core::codecless_codecs(), log));
  double now = 0;
  // Time is a number the test advances, so nothing waits on a real clock: these eight updates run
  // from 0.3 to 2.4, and the Images updates below carry on from there.
  for (int i = 0; i < 8; ++i) ui::update_models(models, now += 0.3, images, log);
  ui::ModelEntry& model = models.models.back();
  ASSERT_TRUE(model.before_scene);
  // The link from the model's texture to its Images entry; the lookups below dereference it.
  ASSERT_TRUE(model.textures.at(0).image_id);
  ui::ImageEntry* image = ui::find_image(images, *model.textures[0].image_id);
  ASSERT_NE(image, nullptr);

  // Four colours for the image's group, then frames until the result is in.
  core::Settings settings = image->settings;
  settings.palette.enabled = true;
  settings.palette.size = 4;
  // The settings are given to the image's group, not written into the entry, so the image takes
  // them up through the updates that follow.
  ui::set_group_settings(images, image->group, settings);
  // The entry is looked up again on each pass, so no pointer from before an update is used. The
  // wait ends at the first nonzero result version, or after 20 passes.
  for (int i = 0; i < 20 && (image = ui::find_image(images, *model.textures[0].image_id))->result_version == 0; ++i)
    images.update(now += 0.5, nullptr, host, log);
  for (int i = 0; i < 4; ++i) images.update(now += 0.5, nullptr, host, log);
  image = ui::find_image(images, *model.textures[0].image_id);
  ASSERT_TRUE(image->result) << "no result";

  ui::OnModelView view;
  // Comes after the result is in, because it fills the before and after scenes drawn below, and
  // the triangle count the hint label needs.
  ASSERT_TRUE(ui::refresh_on_model_view(view, ui::kOwnerModelKind, model.id, images, models, scenes));
  // Unlit drawing and point filtering keep texel colours exact: shading or blending between texels
  // would give colours that are in neither texture, and the script compares for equality.
  view.viewer.render_mode = ui::RenderMode::Unlit;
  view.viewer.filtering = ui::TextureFiltering{ui::TextureFiltering::Point};
  view.viewer.hold_mode = 1;
  view.viewer.labels = {"ORIGINAL TEXTURE", "THIS RESULT", ui::on_model_hint(view.triangles)};

  const std::filesystem::path dir = core::testing::scratch_dir("on-model-render");
  const std::array<float, 4> rect{0, 0, 160, 120};
  // Only the holding flag changes between the passes, so the quad covers the same pixels in
  // result.png and held.png, and the script can use one picture's mask on the other.
  for (const bool holding : {false, true}) {
    view.viewer.holding = holding ? 1 : 0;
    const auto captions = ui::viewer_captions(view.viewer, true);
    ASSERT_TRUE(captions);
    EXPECT_EQ(captions->first, holding ? "ORIGINAL TEXTURE" : "THIS RESULT");
    EXPECT_EQ(captions->second, "HOLD H FOR THE ORIGINAL · 2 tris");
    renderer->draw_compare_view(ui::build_compare_draw(view.viewer.view_frame(rect, view.before, view.after), rect),
                                160, 120);
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    std::uint32_t w = 0, h = 0;
    const std::vector<std::uint8_t> rgba = renderer->read_view(view.viewer.viewer_id, &w, &h);
    ASSERT_EQ(w, 160u);
    auto png = core::encodeRgba8(rgba, w, h, 6);
    ASSERT_TRUE(png.ok());
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before Python opens it.
    std::ofstream(dir / (holding ? "held.png" : "result.png"), std::ios::binary)
        .write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
  }
  // The source's pixels and the result's, for the colours each picture may hold.
  const auto write_pixels = [&](const ui::SharedPixels& pixels, std::uint32_t w, std::uint32_t h, const char* name) {
    // A failed ASSERT in here leaves only the lambda; the test itself goes on.
    ASSERT_TRUE(pixels);
    auto png = core::encodeRgba8(*pixels, w, h, 6);
    ASSERT_TRUE(png.ok());
    std::ofstream(dir / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
  };
  write_pixels(image->source_pixels, image->size.width, image->size.height, "source.png");
  // Follows the drawn node's material to its texture, so the pixels written are those the after
  // scene really uses; the key shows they are the image's result, not its source.
  const ui::DrawTexture& shown = view.after->textures.at(*view.after->nodes.at(0).materials.at(0).texture);
  EXPECT_EQ(shown.key, ui::result_texture_key(*image));
  write_pixels(shown.pixels, shown.width, shown.height, "texture.png");

  // The quad is found in the held picture, as settled pixels with a colour of the source, and must
  // cover more than 400. The result's settled pixels under that mask may hold only colours of
  // texture.png. The directory reaches the script as the text of a file named by its first
  // argument.
  const auto verdict = core::testing::run_debian_python("on_model_colours", R"(
import sys
import numpy as np
from PIL import Image
d = open(sys.argv[1]).read().strip()
def rgb(name):
    return np.asarray(Image.open(d + "/" + name).convert("RGB")).astype(int)
def colours(a):
    return {tuple(c) for c in a.reshape(-1, 3)}
def settled(a):
    # Pixels whose eight neighbours share their colour: off the texel edges the 4-sample resolve blends.
    c = a[1:-1, 1:-1]
    same = np.ones(c.shape[:2], bool)
    for dy in (-1, 0, 1):
        for dx in (-1, 0, 1):
            same &= (a[1 + dy:a.shape[0] - 1 + dy, 1 + dx:a.shape[1] - 1 + dx] == c).all(axis=2)
    return c, same
held, result = rgb("held.png"), rgb("result.png")
source, texture = colours(rgb("source.png")), colours(rgb("texture.png"))
# The quad: where the held picture settles on one of the source's colours.
c, same = settled(held)
quad = same & np.array([[tuple(p) in source for p in row] for row in c])
assert quad.sum() > 400, quad.sum()
held_colours = {tuple(p) for p in c[quad]}
# The same pixels of the result: the geometry is one.
r, rsame = settled(result)
result_colours = {tuple(p) for p in r[rsame & quad]}
assert result_colours <= texture, sorted(result_colours - texture)[:5]
print(len(held_colours), len(result_colours), len(texture))
)",
                                                        dir.string());
  ASSERT_TRUE(verdict);
  int held_colours = 0, result_colours = 0, palette = 0;
  // All three numbers must parse; a palette left at 0 would pass the upper limit below.
  ASSERT_EQ(std::sscanf(verdict->c_str(), "%d %d %d", &held_colours, &result_colours, &palette), 3) << *verdict;
  // Far above the four palette colours, so the held picture cannot be showing the reduced texture.
  EXPECT_GT(held_colours, 64);  // the source's many colours
  EXPECT_LE(palette, 4);
  // At least two, so a quad drawn in one flat colour fails.
  EXPECT_GE(result_colours, 2);
  EXPECT_LE(result_colours, palette);
}

}  // namespace
}  // namespace vantolin::app
