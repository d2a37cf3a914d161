// The Models export, pack and split against independent tools: every written .glb passes the
// Khronos validator, Blender imports it with the input's objects and materials and sees a
// pack's named roots, a re-encoded texture decodes in PIL to the pipeline's pixels, and names
// holding separators write only inside the chosen folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/tests/node_tool.h"
#include "vantolin-app/desktop_host.h"
#include "vantolin-codecs/codec_set.h"
#include "vantolin-codecs/draco.h"
#include "vantolin-codecs/tests/codec_fixtures.h"
#include "vantolin-core/image/encode/codecless_decoder.h"
#include "vantolin-core/image/pipeline/pipeline.h"
#include "vantolin-core/model/gltf/read/read.h"
#include "vantolin-core/tests/gltf_interop_runs.h"
#include "vantolin-core/tests/interop_tools.h"
#include "vantolin-ui/images/worker.h"
#include "vantolin-ui/models/export.h"
#include "vantolin-ui/models/open.h"
#include "vantolin-ui/models/pack.h"
#include "vantolin-ui/models/update.h"
#include "vantolin-ui/models/worker.h"
#include "vantolin-ui/tests/fake_host.h"
#include "vantolin-ui/tests/models_fixture.h"

namespace vantolin::ui {
namespace {

namespace fs = std::filesystem;

// Per file: its mesh objects, materials and the names of its objects without a parent.
constexpr std::string_view kBlenderScript = R"(
import sys, json, numpy
numpy.bool = bool
import bpy
args = sys.argv[sys.argv.index('--') + 1:]
report = []
for path in args[1:]:
    bpy.ops.wm.read_factory_settings(use_empty=True)
    try:
        bpy.ops.import_scene.gltf(filepath=path)
    except Exception as e:
        report.append({'error': str(e).splitlines()[0] if str(e) else 'import failed'})
        continue
    meshes = [o for o in bpy.data.objects if o.type == 'MESH']
    report.append({'objects': len(meshes), 'materials': len(bpy.data.materials),
                   'roots': sorted(o.name for o in bpy.data.objects if o.parent is None)})
json.dump(report, open(args[0], 'w'))
)";

// Input: the PNG, then the raw RGBA file. Prints "same" when PIL decodes the PNG to those pixels.
constexpr std::string_view kPixelsScript = R"(
import sys
from PIL import Image
import numpy
png, raw = open(sys.argv[1]).read().split()
a = numpy.asarray(Image.open(png).convert('RGBA'), dtype=numpy.uint8).reshape(-1)
b = numpy.frombuffer(open(raw, 'rb').read(), dtype=numpy.uint8)
print('same' if a.shape == b.shape and (a == b).all() else 'differ %s %s' % (a.shape, b.shape))
)";

// Both workspaces driven by one simulated clock over a fake host, with inline remotes and no Draco
// codec. The test changes the public state directly, then calls frames() so that the workspaces
// act on it.
struct Rig {
  Rig() : models(ModelsRemote::run_inline(models_runner(ModelsWorkerContext{nullptr, nullptr})), nullptr) {}
  // A frame is 0.1 s, so the default 30 frames pass 3 simulated seconds for scheduled work to fall
  // due and come back. The clock is a member and runs on from call to call; starting again at 0
  // would move time backwards for the workspaces. Images are updated before models and the export
  // step comes last, so an export sees the state reached in the same frame.
  void frames(int count = 30) {
    for (int i = 0; i < count; ++i) {
      now += 0.1;
      images.update(now, nullptr, host, log);
      update_models(models, now, images, log);
      run_models_export(models, images, core::codecless_codecs(), host, log);
    }
  }
  testing::FakeHost host;
  ImagesWorkspace images{PipelineRemote::run_inline(pipeline_runner(nullptr, [] { return 0.0; }))};
  ModelsWorkspace models;
  core::MessageLog log;
  double now = 0;
};

TEST(ModelsExportInterop, ExportPackAndSplitFilesValidateAndImport) {
  const fs::path dir = core::testing::scratch_dir("models-export");
  Rig rig;
  const core::ImageCodecs& codecs = core::codecless_codecs();
  ASSERT_TRUE(
      open_model_glb(rig.models, "grid.glb", std::nullopt, testing::textured_grid_glb(4), rig.images, codecs, rig.log));
  // Both part names hold separators. The C++ literal spells two backslashes, which the file's JSON
  // reads as one, so the second part is named c:\d.
  ASSERT_TRUE(open_model_glb(rig.models, "parts.glb", std::nullopt, testing::two_part_glb("../up", "c:\\\\d"),
                             rig.images, codecs, rig.log));
  rig.frames();
  // The grid's texture group changed: its colour texture is re-encoded through the pipeline.
  ASSERT_FALSE(rig.images.entries.empty());
  const ImageEntry texture = rig.images.entries[0];  // later opens move the list
  rig.images.groups[texture.group].changed = true;

  // Setting the state only asks for an export. The next frame's run_models_export turns it into a
  // folder request on the host, which is why exactly one frame runs before the request is looked
  // up.
  rig.models.export_state = model_export::ExportAll{};
  rig.frames(1);
  const auto* asked = std::get_if<dialog::PickFolder>(&rig.host.requests.back());
  ASSERT_TRUE(asked);
  rig.host.fs.dirs.insert("/out");
  // Plays the user's answer to the dialog; the request's id ties the answer to the question. The
  // files are written within this call, as no frame runs between the later call like it and the
  // loop that reads its files.
  on_export_folder(rig.models, asked->id, fs::path("/out"), rig.host, rig.log);

  // Packed while the workspace holds just the two opened files, so the pack should have 1 + 2 mesh
  // objects and 1 + 1 materials. Its name tries to climb out of the folder and also holds a colon.
  auto packed = pack_models(rig.models, pack_ids(rig.models), "../x/y:z.glb", rig.images, codecs, rig.log);
  ASSERT_TRUE(packed) << packed.error();
  // Index 1 is parts.glb, the second file opened. Its two parts become two models of their own,
  // which brings the workspace to five: two opened, one packed, two split.
  auto parts = split_model(rig.models, rig.models.models[1].id, rig.images, codecs, rig.log);
  ASSERT_TRUE(parts) << parts.error();
  ASSERT_EQ(parts->size(), 2u);
  // The results go out like any model, into the same folder.
  rig.frames();
  rig.models.export_state = model_export::ExportAll{};
  rig.frames(1);
  // The second export posts its own request, so the pointer is fetched again; answering with the
  // earlier id would refer to a dialog already answered.
  asked = std::get_if<dialog::PickFolder>(&rig.host.requests.back());
  ASSERT_TRUE(asked);
  // Drops what the first export wrote, so the listing below shows the second export alone.
  rig.host.fs.files.clear();
  rig.host.fs.dirs = {"/out"};
  on_export_folder(rig.models, asked->id, fs::path("/out"), rig.host, rig.log);

  // Every file lies directly inside the folder, whatever the names held.
  std::vector<fs::path> files;
  std::vector<std::string> names;
  for (const auto& [path, bytes] : rig.host.fs.files) {
    // A separator that survived in a name would make the path deeper than /out, or lead out of it,
    // and its parent would no longer be exactly /out.
    EXPECT_EQ(fs::path(path).parent_path(), fs::path("/out")) << path;
    names.push_back(fs::path(path).filename().string());
    files.push_back(dir / fs::path(path).filename());
    core::testing::write_file(files.back(), bytes);
  }
  // In a part's name each separator becomes an underscore while dots stay: "../up" gives ".._up",
  // and "c:\d" gives "c__d", one underscore for the colon and one for the backslash. The pack's
  // name loses its leading folders first, so "../x/y:z.glb" ends as "y_z". The order is by path,
  // where '.' sorts before '_', and the checks by index below depend on it.
  EXPECT_EQ(names, (std::vector<std::string>{"grid.optimized.glb", "parts.optimized.glb", "parts_.._up.optimized.glb",
                                             "parts_c__d.optimized.glb", "y_z.optimized.glb"}));
  core::testing::expect_valid_glb_files(files, "models-export");

  const auto report = core::testing::blender_report(dir, kBlenderScript, files);
  ASSERT_TRUE(report);
  struct Expected {
    double objects, materials;
  };
  // Parallel to the names above: the grid, the two-part file, its two halves, then the pack with 1
  // + 2 objects and 1 + 1 materials. The values are doubles because JSON numbers are read as
  // doubles.
  const std::vector<Expected> expected{{1, 1}, {2, 1}, {1, 1}, {1, 1}, {3, 2}};
  for (std::size_t i = 0; i < files.size(); ++i) {
    const core::JsonObject* entry = (*report)[i].if_object();
    // A failed import reports an "error" entry without "objects", so this stops the test before
    // the counts are dereferenced.
    ASSERT_TRUE(entry && entry->get("objects")) << files[i];
    EXPECT_EQ(*entry->get("objects")->if_number(), expected[i].objects) << files[i];
    EXPECT_EQ(*entry->get("materials")->if_number(), expected[i].materials) << files[i];
  }
  std::vector<std::string> roots;
  // Index 4 is the pack, last in path order. Each packed model hangs under one root named after
  // its file without the extension; the script sorts the roots, so their order in the file does
  // not matter.
  for (const core::JsonValue& root : *(*report)[4].if_object()->get("roots")->if_array())
    roots.push_back(std::string(root.if_string()->text.view()));
  EXPECT_EQ(roots, (std::vector<std::string>{"grid", "parts"}));

  // The re-encoded colour texture: PIL reads the pipeline's pixels from it.
  auto document = core::load_gltf(rig.host.fs.files.at("/out/grid.optimized.glb"));
  ASSERT_TRUE(document) << document.error();
  // The reference pixels are computed afresh from the entry copied before the exports, with the
  // same source and settings. PNG is lossless, so the comparison can ask for equality without a
  // tolerance.
  core::PipelineCache cache(texture.source_pixels, texture.size.width, texture.size.height);
  auto output = core::run_image_pipeline(cache, texture.settings);
  ASSERT_TRUE(output) << output.error();
  core::testing::write_file(dir / "texture.png", document->images.at(0).bytes);
  core::testing::write_file(dir / "pipeline.rgba", *output->image);
  // The script splits its input on whitespace and expects exactly two paths, so neither may
  // contain a space.
  const auto same = core::testing::run_debian_python(
      "models-export-pixels", kPixelsScript, (dir / "texture.png").string() + "\n" + (dir / "pipeline.rgba").string());
  ASSERT_TRUE(same);
  EXPECT_EQ(*same, "same\n");

  // On disk, into the folder of a source named like an output: one level of files, the source kept.
  const fs::path disk = dir / "disk";
  fs::create_directories(disk);
  const fs::path source = disk / "grid.optimized.glb";
  core::testing::write_file(source, *rig.models.models[0].source);
  // With its path set, the model counts as opened from this folder, and its output name equals the
  // name of its own source. Writing under that name would destroy the user's file, so the export
  // has to pick another.
  rig.models.models[0].path = source.string();
  const std::string sha = "sha256sum '" + source.string() + "'";
  const std::string before = codecs::testing::output_of(sha);
  rig.models.export_state = model_export::ExportAll{};
  rig.frames(1);
  asked = std::get_if<dialog::PickFolder>(&rig.host.requests.back());
  ASSERT_TRUE(asked);
  app::DesktopHost desktop;
  // The same export code now runs against the real file system instead of the fake host.
  on_export_folder(rig.models, asked->id, disk, desktop, rig.log);
  EXPECT_EQ(codecs::testing::output_of(sha), before);
  // Depth 0 is the folder and depth 1 its direct entries, so anything counted here would lie in a
  // subfolder.
  EXPECT_EQ(codecs::testing::output_of("find '" + disk.string() + "' -mindepth 2 | wc -l"), "0\n");
  // Five models' outputs plus the source that was there before.
  EXPECT_EQ(codecs::testing::output_of("find '" + disk.string() + "' -type f | wc -l"), "6\n");
  EXPECT_TRUE(fs::exists(disk / "grid.optimized-2.glb"));
}

// Draco geometry and a WebP texture: what export and pack write for them still validates.
TEST(ModelsExportInterop, DracoAndWebpOutputsValidate) {
  const fs::path dir = core::testing::scratch_dir("models-export-draco");
  // One codec instance is shared by the worker context, which encodes and decodes in jobs, and the
  // workspace itself.
  auto draco = std::make_shared<const codecs::DracoBridgeCodec>();
  const codecs::CodecSet codecs;
  testing::FakeHost host;
  ImagesWorkspace images{PipelineRemote::run_inline(pipeline_runner(nullptr, [] { return 0.0; }))};
  ModelsWorkspace models(ModelsRemote::run_inline(models_runner(ModelsWorkerContext{nullptr, draco})), draco);
  core::MessageLog log;
  ASSERT_TRUE(open_model_glb(models, "grid.glb", std::nullopt, testing::textured_grid_glb(4), images, codecs, log));
  ASSERT_TRUE(open_model_glb(models, "parts.glb", std::nullopt, testing::two_part_glb("a", "b"), images, codecs, log));
  models.models[1].recipe.draco.enabled = true;
  // The recipe was written straight into the model, so the test schedules the job itself. Time 0
  // lies before the first frame at 0.1, so the job is not held back to a later time.
  models.models[1].job.schedule(0);
  double now = 0;
  // The same steps as Rig::frames, but exporting with the full codec set, which the WebP texture
  // needs. The clock is captured by reference and carries on between calls.
  auto frames = [&](int count) {
    for (int i = 0; i < count; ++i) {
      now += 0.1;
      images.update(now, nullptr, host, log);
      update_models(models, now, images, log);
      run_models_export(models, images, codecs, host, log);
    }
  };
  frames(30);
  // A reference this time, so that the edit reaches the workspace. It is last used before
  // pack_models, because adding models can move the entry list.
  ImageEntry& texture = images.entries.at(0);
  texture.settings.output.format = core::OutputFormat::Webp;
  // Changing the output format does not mark the group by itself here; the flag is what makes the
  // export re-encode the texture.
  images.groups[texture.group].changed = true;
  auto packed = pack_models(models, pack_ids(models), "both.glb", images, codecs, log);
  ASSERT_TRUE(packed) << packed.error();
  frames(30);
  models.export_state = model_export::ExportAll{};
  frames(1);
  const auto* asked = std::get_if<dialog::PickFolder>(&host.requests.back());
  ASSERT_TRUE(asked);
  on_export_folder(models, asked->id, fs::path("/out"), host, log);
  std::vector<fs::path> files;
  for (const auto& [path, bytes] : host.fs.files) {
    files.push_back(dir / fs::path(path).filename());
    core::testing::write_file(files.back(), bytes);
  }
  // The grid, the parts and their pack.
  ASSERT_EQ(files.size(), 3u);
  auto grid = core::load_gltf(host.fs.files.at("/out/grid.optimized.glb"));
  ASSERT_TRUE(grid) << grid.error();
  EXPECT_EQ(grid->images.at(0).mime_type, "image/webp");
  const std::vector<std::uint8_t>& parts = host.fs.files.at("/out/parts.optimized.glb");
  const std::string_view draco_name = "KHR_draco_mesh_compression";
  // The extension's name stands as plain text in the GLB's JSON chunk, so a byte search finds it
  // without a parser. It shows that the export wrote the compressed output and not the
  // uncompressed source.
  EXPECT_NE(std::search(parts.begin(), parts.end(), draco_name.begin(), draco_name.end()), parts.end());
  core::testing::expect_valid_glb_files(files, "models-export-draco");
}

}  // namespace
}  // namespace vantolin::ui
