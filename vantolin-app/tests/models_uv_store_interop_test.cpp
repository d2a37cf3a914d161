// The Models UV store against independent tools: a sample snapped on its texels and written back
// passes the Khronos validator and reads in Blender with the store's UVs; painted and undone
// pixels reach Images as PIL reads them; an oversized texture stays out of memory.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "foundation/tests/node_tool.h"
#include "vantolin-core/tests/gltf_interop_runs.h"
#include "vantolin-core/tests/gltf_samples.h"
#include "vantolin-core/tests/interop_tools.h"
#include "vantolin-ui/images/paint_handback.h"
#include "vantolin-ui/tests/uv_store_rig.h"

namespace vantolin::ui {
namespace {

namespace fs = std::filesystem;
using core::testing::kSamples;
using core::testing::read_file;
using core::testing::write_file;

const fs::path kBox = kSamples / "BoxTextured-glTF-Binary" / "BoxTextured.glb";

// The loop UVs of every mesh, in loop order, as one JSON array of [u, v].
constexpr std::string_view kLoopUvsScript = R"(
import sys, json, numpy
numpy.bool = bool
import bpy
args = sys.argv[sys.argv.index('--') + 1:]
out = []
for path in args[1:]:
    bpy.ops.wm.read_factory_settings(use_empty=True)
    bpy.ops.import_scene.gltf(filepath=path)
    uvs = []
    for o in sorted((o for o in bpy.data.objects if o.type == 'MESH'), key=lambda o: o.name):
        for loop in o.data.uv_layers.active.data:
            uvs.append([loop.uv[0], loop.uv[1]])
    out.append(uvs)
json.dump(out, open(args[0], 'w'))
)";

TEST(ModelsUvStoreInterop, SnappedUvsWrittenBackReadInBlender) {
  ASSERT_TRUE(fs::exists(kBox)) << "assimp-testmodels comes with scripts/install-deps.sh";
  const fs::path dir = core::testing::scratch_dir("uv-store-snap");
  testing::UvRig rig;
  const std::uint64_t id = rig.open("BoxTextured.glb", read_file(kBox));
  const UvDescription d = rig.store.describe(0);
  ASSERT_TRUE(d.has_map && d.texture_key) << d.message.value_or("") << d.slot_message.value_or("");
  auto snapped = rig.store.snap(*d.mesh_key, std::nullopt, core::SnapMode::Corner, d.texel_width, d.texel_height);
  ASSERT_TRUE(snapped) << snapped.error();
  ASSERT_GT(*snapped, 0u);
  ASSERT_TRUE(rig.state(id).uvs_dirty);
  for (int frame = 0; frame < 4 && !rig.model(id).uv_bytes; ++frame) update_models(rig.models, 0, rig.images, rig.log);
  ASSERT_TRUE(rig.model(id).uv_bytes) << "the WriteUvs job did not come back";
  const fs::path written = dir / "snapped.glb";
  write_file(written, *rig.model(id).uv_bytes);
  core::testing::expect_valid_glb_files({written}, "uv-store-snap-valid");

  const auto report = core::testing::blender_report(dir, kLoopUvsScript, {written});
  ASSERT_TRUE(report);
  const core::JsonArray* loops = (*report)[0].if_array();
  ASSERT_TRUE(loops);
  const std::vector<float>& corners = rig.map(id).corner_uvs;
  ASSERT_EQ(loops->size() * 2, corners.size());
  for (std::size_t i = 0; i < loops->size(); ++i) {
    const core::JsonArray& uv = *(*loops)[i].if_array();
    EXPECT_NEAR(*uv[0].if_number(), corners[2 * i], 1e-6) << i;
    EXPECT_NEAR(*uv[1].if_number(), corners[2 * i + 1], 1e-6) << i;
  }
}

// Input lines: the file's texture, the painted source, the footprint mask (one byte a texel), the
// mode ("outside" or "same"). Prints "ok" or what differs.
constexpr std::string_view kPixelsScript = R"(
import sys
import numpy as np
from PIL import Image
file_png, source_png, mask_path, mode = open(sys.argv[1]).read().split('\n')[:4]
a = np.asarray(Image.open(file_png).convert('RGBA'))
b = np.asarray(Image.open(source_png).convert('RGBA'))
if a.shape != b.shape:
    print('sizes differ', a.shape, b.shape); sys.exit()
differs = (a != b).any(axis=2)
covered = np.frombuffer(open(mask_path, 'rb').read(), dtype=np.uint8).reshape(differs.shape) != 0
if mode == 'same':
    print('ok' if not differs.any() else 'differs at %d texels' % differs.sum())
elif (differs & covered).any():
    print('differs inside the footprint at %d texels' % (differs & covered).sum())
elif not differs.any():
    print('nothing was filled')
else:
    print('ok')
)";

TEST(ModelsUvStoreInterop, FilledPixelsReachImagesOutsideTheIslandsAndUndoBringsTheFileBack) {
  ASSERT_TRUE(core::testing::have_pil()) << "Debian's python3-pil comes with scripts/install-deps.sh";
  const fs::path dir = core::testing::scratch_dir("uv-store-fill");
  testing::UvRig rig;
  const std::uint64_t id = rig.open("BoxTextured.glb", testing::islands_glb(64));
  const UvDescription d = rig.store.describe(0);
  ASSERT_TRUE(d.texture_key);
  const std::uint64_t image = rig.image(id);
  const fs::path file = dir / "file.png", source = dir / "source.png", mask = dir / "mask.bin";
  write_file(file, *find_image(rig.images, image)->file_bytes);
  const core::PaintGrid& grid = rig.grid(id);
  write_file(mask, core::crop_grid_u8(core::island_footprint(rig.map(id), grid.grid, 1), grid.grid));

  auto filled = rig.store.fill_unused(*d.mesh_key, *d.texture_key, 0xFF00FF00u);
  ASSERT_TRUE(filled && *filled > 0);
  sync_painted_textures(rig.models.paint, rig.images, core::codecless_codecs(), rig.log);
  ASSERT_TRUE(find_image(rig.images, image)->painted_bytes);
  write_file(source, *find_image(rig.images, image)->painted_bytes);
  auto pil = [&](const std::string& mode) {
    return core::testing::run_script(core::testing::kPython, ".py", "uv-store-pixels", kPixelsScript,
                                     file.string() + "\n" + source.string() + "\n" + mask.string() + "\n" + mode);
  };
  EXPECT_EQ(pil("outside"), "ok\n");

  ASSERT_TRUE(rig.store.undo());
  sync_painted_textures(rig.models.paint, rig.images, core::codecless_codecs(), rig.log);
  write_file(source, *find_image(rig.images, image)->painted_bytes);
  EXPECT_EQ(pil("same"), "ok\n");
}

// Run by the next test in a child process: every store operation on a texture over the grid
// limit, whose grid would take 1 GiB.
TEST(ModelsUvStoreInterop, DISABLED_OversizedTextureChild) {
  testing::UvRig rig;
  rig.open("islands.glb", testing::islands_glb());
  ImageEntry* image = find_image(rig.images, rig.image());
  image->size = {8193, 8192};
  image->source_pixels = std::make_shared<const std::vector<std::uint8_t>>(std::size_t(8193) * 8192 * 4, 200);
  image->source_revision += 1;
  const UvDescription d = rig.store.describe(0);
  EXPECT_FALSE(d.texture_key);
  EXPECT_EQ(d.slot_message,
            "This texture is too large to edit its pixels here (8193\xC3\x97"
            "8192 is more than 67,108,864 texels)");
  EXPECT_FALSE(rig.store.session("1", rig.key())->grid);
  EXPECT_EQ(*rig.store.fill_unused("1", rig.key(), 0), 0u);
  EXPECT_EQ(*rig.store.solidify_unused("1", rig.key()), 0u);
  EXPECT_FALSE(rig.store.background_colour("1", rig.key()));
  EXPECT_FALSE(rig.store.transform("1", std::vector<std::uint64_t>{0}, core::TurnKind::Clockwise, rig.key(), true, 0));
}

#if defined(__SANITIZE_THREAD__)
constexpr double kPeakBoundMb = 2500;  // about 1.3 GB without a grid: the shadow is several times what is touched
#elif defined(__SANITIZE_ADDRESS__)
constexpr double kPeakBoundMb = 1100;  // about 0.8 GB without a grid
#else
constexpr double kPeakBoundMb = 700;
#endif

TEST(ModelsUvStoreInterop, AnOversizedTextureStaysSmallInMemory) {
  ASSERT_TRUE(fs::exists("/usr/bin/time")) << "GNU time comes with scripts/install-deps.sh";
  const fs::path dir = core::testing::scratch_dir("uv-store-memory");
  const fs::path report = dir / "time.txt", out = dir / "child.txt";
  const int status = core::testing::run(
      "/usr/bin/time -v -o '" + report.string() + "' '" + fs::read_symlink("/proc/self/exe").string() +
      "' --gtest_also_run_disabled_tests --gtest_filter=ModelsUvStoreInterop.DISABLED_OversizedTextureChild > '" +
      out.string() + "' 2>&1");
  ASSERT_EQ(status, 0) << core::testing::read_file(out).size() << " bytes of output in " << out;
  const std::vector<std::uint8_t> text = core::testing::read_file(report);
  const std::string times(text.begin(), text.end());
  const std::size_t at = times.find("Maximum resident set size (kbytes): ");
  ASSERT_NE(at, std::string::npos) << times;
  const double peak_mb = std::stod(times.substr(at + 36)) / 1024;
  // The texture itself is 256 MB; its grid alone would add 1 GiB, and more again in a sanitizer's
  // shadow. Each bound sits between the build's peak without a grid and with one.
  EXPECT_LT(peak_mb, kPeakBoundMb) << peak_mb << " MB";
  std::cout << "peak resident size with an 8193x8192 texture: " << peak_mb << " MB\n";
}

}  // namespace
}  // namespace vantolin::ui
