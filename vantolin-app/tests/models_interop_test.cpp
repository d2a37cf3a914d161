// The Models workspace against independent tools: the light GLB reader's vertex counts, images,
// media types and bytes as @gltf-transform/core reads the sample models, and the Khronos validator
// on a Draco file's preview and on every optimisation output of the models worker.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "foundation/tests/node_tool.h"
#include "vantolin-codecs/codec_set.h"
#include "vantolin-codecs/draco.h"
#include "vantolin-core/image/encode/codecless_decoder.h"
#include "vantolin-core/tests/gltf_interop_runs.h"
#include "vantolin-core/tests/gltf_samples.h"
#include "vantolin-core/tests/interop_tools.h"
#include "vantolin-ui/batch/batch_run.h"
#include "vantolin-ui/images/worker.h"
#include "vantolin-ui/models/batch_port.h"
#include "vantolin-ui/models/glb.h"
#include "vantolin-ui/models/open.h"
#include "vantolin-ui/models/worker.h"
#include "vantolin-ui/tests/fake_host.h"
#include "vantolin-ui/tests/models_fixture.h"

namespace vantolin::ui {
namespace {

namespace fs = std::filesystem;
using core::testing::fields;
using core::testing::kNpm;
using core::testing::kSamples;
using core::testing::read_file;
using core::testing::split_lines;

// Input: the npm folder, then per model its path and the files of our image bytes, tab-separated.
// Per model: "verts<TAB>n", then per glTF-Transform texture "tex<TAB>mime<TAB>sha256", then per
// file of ours "ours<TAB>sha256".
constexpr std::string_view kTexturesScript = R"(
import { createRequire } from 'module';
import fs from 'fs';
import crypto from 'crypto';
const lines = fs.readFileSync(process.argv[2], 'utf8').split('\n').filter(Boolean);
const req = createRequire(lines.shift() + '/');
const { NodeIO } = req('@gltf-transform/core');
const io = new NodeIO();
const sha = (b) => crypto.createHash('sha256').update(b).digest('hex');
for (const line of lines) {
  const [path, ...ours] = line.split('\t');
  const doc = await io.read(path);
  let verts = 0;
  for (const mesh of doc.getRoot().listMeshes())
    for (const prim of mesh.listPrimitives()) verts += prim.getAttribute('POSITION')?.getCount() ?? 0;
  console.log(['verts', verts].join('\t'));
  for (const t of doc.getRoot().listTextures()) console.log(['tex', t.getMimeType(), sha(t.getImage())].join('\t'));
  for (const f of ours) console.log(['ours', sha(fs.readFileSync(f))].join('\t'));
}
)";

TEST(ModelsInterop, SampleTexturesAsGltfTransformReadsThem) {
  ASSERT_TRUE(fs::exists(kNpm / "@gltf-transform/core")) << "scripts/install-deps.sh installs it";
  const fs::path dir = core::testing::scratch_dir("models-textures");
  std::vector<fs::path> samples;
  for (const auto& entry : fs::recursive_directory_iterator(kSamples))
    if (entry.path().extension() == ".glb") samples.push_back(entry.path());
  // Directory iteration has no fixed order. Sorting keeps the numbered image files and the order
  // of the script's output the same from run to run.
  std::sort(samples.begin(), samples.end());
  ASSERT_FALSE(samples.empty()) << "assimp-testmodels comes with scripts/install-deps.sh";
  // The script takes this first line off as the folder to load packages from and treats each
  // following line as one model.
  std::string input = kNpm.string() + "\n";
  // Both lists run parallel to samples: entry s belongs to samples[s].
  std::vector<std::vector<EmbeddedImage>> images;
  std::vector<std::optional<GlbSummary>> summaries;
  for (std::size_t s = 0; s < samples.size(); ++s) {
    auto bytes = std::make_shared<const std::vector<std::uint8_t>>(read_file(samples[s]));
    summaries.push_back(inspect_glb(*bytes));
    images.push_back(read_model_textures(bytes));
    input += samples[s].string();
    for (std::size_t i = 0; i < images.back().size(); ++i) {
      // The sample's index comes first, since many models have an image 0: the second image of the
      // fourth sample is "3-1".
      const fs::path file = dir / (std::to_string(s) + "-" + std::to_string(i));
      const auto view = images.back()[i].bytes();
      core::testing::write_file(file, std::vector<std::uint8_t>(view.begin(), view.end()));
      // Each image file is one more tab-separated field on its model's line. A model without
      // images is just its path, and the script still prints a "verts" line for it.
      input += "\t" + file.string();
    }
    input += "\n";
  }
  const auto output = core::testing::run_script("node", ".mjs", "models-textures", kTexturesScript, input);
  ASSERT_TRUE(output);
  const std::vector<std::string> lines = split_lines(*output);
  // A cursor over the script's whole output. Each model must use up exactly its own lines, or the
  // next model would be compared with what is left over.
  std::size_t at = 0;
  for (std::size_t s = 0; s < samples.size(); ++s) {
    SCOPED_TRACE(samples[s].string());
    ASSERT_TRUE(summaries[s]);
    ASSERT_LT(at, lines.size());
    // The script adds up the POSITION count of each primitive, so two primitives sharing an
    // accessor of 24 vertices count as 48. inspect_glb has to count in the same way to agree.
    EXPECT_EQ(fields(lines[at++]).at(1), std::to_string(summaries[s]->vertex_count));
    std::vector<std::vector<std::string>> theirs, ours;
    while (at < lines.size() && fields(lines[at]).at(0) == "tex") theirs.push_back(fields(lines[at++]));
    while (at < lines.size() && fields(lines[at]).at(0) == "ours") ours.push_back(fields(lines[at++]));
    // Both sizes are fatal checks because the loop below indexes three lists with one i.
    ASSERT_EQ(theirs.size(), images[s].size());
    ASSERT_EQ(ours.size(), images[s].size());
    for (std::size_t i = 0; i < theirs.size(); ++i) {
      EXPECT_EQ(theirs[i].at(1), images[s][i].mime) << i;
      // The hash is field 2 of a "tex" line, after the media type, but field 1 of an "ours" line,
      // which has no type. Equal hashes mean that the light reader cut out the same byte range as
      // glTF-Transform.
      EXPECT_EQ(theirs[i].at(2), ours[i].at(1)) << i;
    }
  }
}

// Per file: the polygon count Blender imports, or the first line of its error.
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
    report.append({'polygons': sum(len(o.data.polygons) for o in meshes)})
json.dump(report, open(args[0], 'w'))
)";

// Runs one optimisation job directly on the calling thread, without a workspace or its scheduling.
// The same bytes serve as both of the job's inputs.
ModelReply optimise(const ModelsWorkerContext& context, const SharedBytes& input,
                    const core::OptimizeSettings& recipe) {
  return run_models_job(context, ModelOptimizeJob{input, recipe, input, 1, 1});
}

TEST(ModelsInterop, DracoPreviewAndEveryOptimisationOutputValidate) {
  const fs::path dir = core::testing::scratch_dir("models-validate");
  auto draco = std::make_shared<const codecs::DracoBridgeCodec>();
  const ModelsWorkerContext context{nullptr, draco};
  auto plain = std::make_shared<const std::vector<std::uint8_t>>(testing::textured_grid_glb(6));

  std::vector<std::pair<std::string, core::OptimizeSettings>> recipes;
  recipes.emplace_back("default", core::OptimizeSettings{});
  core::OptimizeSettings decimate;
  decimate.decimate = true;
  decimate.ratio = 0.3;
  recipes.emplace_back("decimate", decimate);
  core::OptimizeSettings normals;
  normals.normals.enabled = true;
  normals.normals.weld = true;
  recipes.emplace_back("normals", normals);
  // Starts as a copy of the decimation recipe, so this case compresses geometry that has also been
  // reduced.
  core::OptimizeSettings compressed = decimate;
  compressed.draco.enabled = true;
  recipes.emplace_back("draco", compressed);

  // files collects everything for the validator. plain_files and plain_triangles stay parallel and
  // cover the previews of the recipes without Draco, for Blender.
  std::vector<fs::path> files, plain_files;
  std::vector<std::uint64_t> plain_triangles;
  SharedBytes draco_file;
  for (const auto& [name, recipe] : recipes) {
    ModelReply reply = optimise(context, plain, recipe);
    // A reference into the reply, which must therefore outlive it. A reply of another kind makes
    // std::get throw, which fails the test.
    auto& result = std::get<OptimizeReply>(reply).result;
    ASSERT_TRUE(result) << name << ": " << result.error();
    files.push_back(dir / (name + ".glb"));
    core::testing::write_file(files.back(), result->output.output);
    // The preview goes in after the output, so files.back() is the "-view" file when it is copied
    // to plain_files further down. Swapping the two writes would hand Blender the outputs while
    // the triangle counts came from the previews.
    files.push_back(dir / (name + "-view.glb"));
    core::testing::write_file(files.back(), result->output.preview);
    // Kept past the loop as the input of the second half of the test, which opens it as a user's
    // file.
    if (name == "draco") draco_file = std::make_shared<const std::vector<std::uint8_t>>(result->output.output);
    else {
      plain_files.push_back(files.back());
      auto scene = read_draw_scene(result->output.preview, nullptr);
      ASSERT_TRUE(scene);
      // Counted by the reader that feeds the viewer, so the comparison with Blender below also
      // covers that reader.
      plain_triangles.push_back(scene->triangle_count);
    }
  }
  // The Draco file opened as a model: its preview is decoded once, and validates too.
  ASSERT_TRUE(draco_file);
  ImagesWorkspace images{PipelineRemote::run_inline(pipeline_runner(nullptr, [] { return 0.0; }))};
  ModelsWorkspace models(ModelsRemote::run_inline(models_runner(context)), draco);
  core::MessageLog log;
  ASSERT_TRUE(open_model_glb(models, "packed.glb", std::nullopt, *draco_file, images, core::codecless_codecs(), log));
  const ModelEntry& model = models.models.at(0);
  // Both are pointers, so this compares buffers and not contents: a compressed file must get a
  // decoded buffer of its own for the preview.
  EXPECT_NE(model.preview, model.source);
  std::vector<std::string> lines;
  for (const core::LogEntry& entry : log) lines.push_back(entry.text);
  // Needed before indexing. Other entries may follow, but the notice about the extension has to
  // come directly before the one about decoding, which ends in a UTF-8 ellipsis.
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[1], "packed.glb uses extensions: KHR_draco_mesh_compression");
  EXPECT_EQ(lines[2], "Decoding Draco for preview\xE2\x80\xA6");
  files.push_back(dir / "packed-preview.glb");
  core::testing::write_file(files.back(), *model.preview);
  // Nine files: an output and a preview for each of the four recipes, and the preview of the
  // reopened Draco file.
  core::testing::expect_valid_glb_files(files, "models-validate");

  // Blender imports the plain outputs with the triangles the viewer draws.
  const auto report = core::testing::blender_report(dir, kBlenderScript, plain_files);
  ASSERT_TRUE(report);
  for (std::size_t i = 0; i < plain_files.size(); ++i) {
    const core::JsonObject* entry = (*report)[i].if_object();
    ASSERT_TRUE(entry);
    const core::JsonValue* polygons = entry->get("polygons");
    // A failed import gives an "error" entry without "polygons" and stops here.
    ASSERT_TRUE(polygons && polygons->if_number()) << plain_files[i];
    // The importer makes one polygon from each glTF triangle, so the two counts can be compared
    // directly.
    EXPECT_EQ(*polygons->if_number(), double(plain_triangles[i])) << plain_files[i];
  }
}

// A batch run with the application's model port: the grid decimated with its colour texture
// re-encoded, written as a .glb the validator accepts.
TEST(ModelsInterop, BatchRunsWriteValidModels) {
  testing::FakeHost host;
  ASSERT_TRUE(host.write_file("/in/grid.glb", testing::textured_grid_glb(8)));
  core::Profile profile;
  core::OptimizeSettings mesh;
  mesh.decimate = true;
  // A profile carries the mesh settings as JSON, so the decimation also has to survive that round
  // trip to have an effect.
  profile.mesh = mesh.to_json();
  auto run = BatchRun::create(host, "/in", profile, std::string("/out"), std::nullopt);
  ASSERT_TRUE(run) << run.error();
  const codecs::CodecSet images;
  const codecs::DracoBridgeCodec draco;
  const BatchModelPort port = model_batch_port();
  // The batch holds a pointer to the Draco codec, so the codec is a named local that lives until
  // the loop has ended.
  const BatchCodecs batch{.images = images, .draco = &draco, .models = port};
  while (!run->done) run->step(host, batch);
  ASSERT_EQ(run->written, 1u) << batch_report_text(*run);
  // A batch keeps the input's file name in the output folder, unlike the workspace export, which
  // adds ".optimized".
  auto written = host.read_file("/out/grid.glb");
  ASSERT_TRUE(written) << batch_report_text(*run);
  const auto summary = inspect_glb(*written);
  ASSERT_TRUE(summary);
  // A grid of 8 cells a side has 9 x 9 = 81 vertices, so a smaller count shows that the decimation
  // really ran.
  EXPECT_LT(summary->vertex_count, 81u);
  const fs::path dir = core::testing::scratch_dir("models-batch");
  core::testing::write_file(dir / "grid.glb", *written);
  core::testing::expect_valid_glb_files({dir / "grid.glb"}, "models-batch");
}

}  // namespace
}  // namespace vantolin::ui
