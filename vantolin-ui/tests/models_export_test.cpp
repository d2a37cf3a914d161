// The Models export, bundle, pack and split on a headless workspace: the step's waiting, file
// names, report lines, folder and overwrite answers, and the models pack and split open.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "hubo/read.h"
#include "qesh/reader.h"
#include "vantolin-core/image/encode/codecless_decoder.h"
#include "vantolin-core/model/gltf/read/read.h"
#include "vantolin-ui/batch/batch_file.h"
#include "vantolin-ui/images/worker.h"
#include "vantolin-ui/images/workspace.h"
#include "vantolin-ui/models/bundle.h"
#include "vantolin-ui/models/export.h"
#include "vantolin-ui/models/glb.h"
#include "vantolin-ui/models/open.h"
#include "vantolin-ui/models/pack.h"
#include "vantolin-ui/models/update.h"
#include "vantolin-ui/models/worker.h"
#include "vantolin-ui/tests/fake_host.h"
#include "vantolin-ui/tests/image_fixtures.h"
#include "vantolin-ui/tests/models_fixture.h"
#include "zorb/zorb.h"

namespace vantolin::ui {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Runs the export without a window. The usual order is to set export_state, run a frame so that
// the request reaches the fake host, then pass the answer to on_export_folder or
// on_overwrite_answer with the id from last_request. Files land in the map host.fs.files.
struct ExportRig {
  ExportRig() : models(ModelsRemote::run_inline(models_runner(ModelsWorkerContext{nullptr, nullptr})), nullptr) {}

  // The path is where the source lies on disk. It matters when the export goes into that same
  // folder, since an open model's source must not be replaced there.
  bool open(const std::string& name, Bytes bytes, std::optional<std::string> path = std::nullopt) {
    return open_model_glb(models, name, std::move(path), std::move(bytes), images, codecs(), log);
  }
  const core::ImageCodecs& codecs() const { return core::codecless_codecs(); }
  // Frames until the models and Images are settled and a request was served.
  void frames(int count = 30) {
    // Images are updated first, then the models that use them, and the export runs last, so it
    // sees the state of the same frame. The default count covers 3 simulated seconds; one frame is
    // enough once everything has settled.
    for (int i = 0; i < count; ++i) {
      now += 0.1;
      images.update(now, nullptr, host, log);
      update_models(models, now, images, log);
      run_models_export(models, images, codecs(), host, log);
    }
  }
  std::uint64_t last_request() const {
    // Reads the newest request, so call it after something was asked: back() on an empty list is
    // undefined. Request types without an id give 0.
    return std::visit(
        [](const auto& r) -> std::uint64_t {
          if constexpr (requires { r.id; }) return r.id;
          return 0;
        },
        host.requests.back());
  }
  // Passing an earlier log.size() as from leaves out the messages logged before that point.
  std::vector<std::string> texts(std::size_t from = 0) const {
    std::vector<std::string> out;
    for (std::size_t i = from; i < log.size(); ++i) out.push_back(log.entries()[i].text);
    return out;
  }
  bool logged(const std::string& text) const {
    const auto all = texts();
    return std::find(all.begin(), all.end(), text) != all.end();
  }

  testing::FakeHost host;
  ImagesWorkspace images{PipelineRemote::run_inline(pipeline_runner(nullptr, [] { return 0.0; }))};
  ModelsWorkspace models;
  core::MessageLog log;
  double now = 0;
};

TEST(ModelsExport, WaitsForSettledModelsThenAsksOnceAndNamesFilesApart) {
  ExportRig rig;
  ASSERT_TRUE(rig.open("a.glb", testing::textured_grid_glb(2, false)));
  ASSERT_TRUE(rig.open("A.GLB", testing::textured_grid_glb(3, false)));
  ASSERT_TRUE(rig.open("plain", testing::textured_grid_glb(1, false)));
  // The format is set per model, so one export can mix kinds. This model should get the .hubo
  // ending while the others stay .glb.
  rig.models.models[2].recipe.format = core::ModelFormat::Hubo;
  rig.models.export_state = model_export::ExportAll{};
  // Nothing is optimised yet: the request waits.
  run_models_export(rig.models, rig.images, rig.codecs(), rig.host, rig.log);
  EXPECT_TRUE(rig.host.requests.empty());
  EXPECT_TRUE(std::holds_alternative<model_export::ExportAll>(rig.models.export_state));
  rig.frames();
  // The export step ran on all 30 frames but asked once, because asking moves the state on to
  // AwaitingExportFolder.
  ASSERT_EQ(rig.host.requests.size(), 1u);
  const auto* asked = std::get_if<dialog::PickFolder>(&rig.host.requests[0]);
  ASSERT_TRUE(asked);
  EXPECT_EQ(asked->title, "Export models to folder");
  EXPECT_EQ(asked->id, kModelsRequestStart + 1);
  const auto* awaiting = std::get_if<model_export::AwaitingExportFolder>(&rig.models.export_state);
  ASSERT_TRUE(awaiting);
  std::vector<std::string> names;
  for (const PreparedFile& f : awaiting->files) names.push_back(f.name);
  // "a.glb" and "A.GLB" give names that differ only in case, which would be the same file on a
  // file system that ignores case. The second therefore gets "-2" and keeps its own capital
  // letter. A name without an extension gets the whole ending added.
  EXPECT_EQ(names, (std::vector<std::string>{"a.optimized.glb", "A.optimized-2.glb", "plain.optimized.hubo"}));
  // Untouched textures: the optimised bytes as they are, with no texture lines.
  EXPECT_EQ(awaiting->files[0].bytes, rig.models.models[0].optimized->output);
  ASSERT_EQ(awaiting->report.size(), 3u);
  EXPECT_TRUE(rig.logged("Exporting models…"));

  // A file already there is replaced and named; the others are new.
  rig.host.fs.files["/out/A.optimized-2.glb"] = {1, 2, 3};
  // Answers are matched by request id. This one belongs to another request, so the prepared files
  // go on waiting and the matching answer after it can still write them.
  on_export_folder(rig.models, kModelsRequestStart + 7, std::filesystem::path("/out"), rig.host, rig.log);
  EXPECT_FALSE(std::holds_alternative<model_export::Idle>(rig.models.export_state)) << "another request's answer";
  on_export_folder(rig.models, kModelsRequestStart + 1, std::filesystem::path("/out"), rig.host, rig.log);
  EXPECT_TRUE(std::holds_alternative<model_export::Idle>(rig.models.export_state));
  EXPECT_TRUE(rig.logged("Exported 3 files into /out"));
  EXPECT_TRUE(rig.logged("Replaced: A.optimized-2.glb"));
  EXPECT_EQ(rig.host.fs.files.at("/out/a.optimized.glb"), rig.models.models[0].optimized->output);
  ASSERT_TRUE(rig.models.export_report);
  EXPECT_EQ(rig.models.export_report->written, 3u);
  EXPECT_EQ(rig.models.export_report->folder, std::filesystem::path("/out"));
  const std::vector<std::string>& lines = rig.models.export_report->lines;
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_TRUE(lines[0].starts_with("ok    a.glb → a.optimized.glb  ")) << lines[0];
  // The log carries the report's lines with two spaces in front, so the report and the log can be
  // compared line by line.
  EXPECT_TRUE(rig.logged("  " + lines[1]));
}

TEST(ModelsExport, CancelNothingToExportAndOneFile) {
  ExportRig rig;
  ASSERT_TRUE(rig.open("one.glb", testing::textured_grid_glb(2, false)));
  rig.frames();
  rig.models.export_state = model_export::ExportAll{};
  rig.frames(1);
  on_export_folder(rig.models, rig.last_request(), std::nullopt, rig.host, rig.log);
  EXPECT_TRUE(rig.logged("Export cancelled — nothing was written."));
  ASSERT_TRUE(rig.models.export_report);
  // No folder together with folder_asked means the user cancelled. When there was nothing to
  // export, folder_asked is false too, as the last part of this test checks.
  EXPECT_FALSE(rig.models.export_report->folder);
  EXPECT_TRUE(rig.models.export_report->folder_asked);
  EXPECT_TRUE(rig.models.export_report->lines.empty()) << "no ok line for a file never written";

  rig.models.export_state = model_export::ExportAll{};
  rig.frames(1);
  on_export_folder(rig.models, rig.last_request(), std::filesystem::path("/o"), rig.host, rig.log);
  EXPECT_TRUE(rig.logged("Exported 1 file into /o"));

  // A model without a result gives no file: no dialog, the warning and a report without a folder.
  rig.models.models[0].optimized.reset();
  // The model has settled but holds no result, so the export skips it at once, unlike in the first
  // test, where models still being optimised make the request wait. The request count is kept to
  // show that no dialog is added.
  const std::size_t asked = rig.host.requests.size();
  rig.models.export_state = model_export::ExportAll{};
  rig.frames(1);
  EXPECT_EQ(rig.host.requests.size(), asked);
  EXPECT_TRUE(rig.logged("  skip  one.glb — not optimized yet"));
  EXPECT_TRUE(rig.logged("Nothing to export — no folder was asked for."));
  EXPECT_FALSE(rig.models.export_report->folder_asked);
}

TEST(ModelsExport, NeverReplacesAnOpenModelsSource) {
  ExportRig rig;
  // A source named like the output it would get.
  const Bytes source = testing::textured_grid_glb(2, false);
  rig.host.fs.files["/src/rock.optimized.glb"] = source;
  // This model's own output is rock.optimized.optimized.glb, which is free. The output of rock.glb
  // would be rock.optimized.glb, the source opened here, so it moves on to rock.optimized-2.glb.
  ASSERT_TRUE(rig.open("rock.optimized.glb", source, "/src/rock.optimized.glb"));
  ASSERT_TRUE(rig.open("rock.glb", testing::textured_grid_glb(3, false), "/src/rock.glb"));
  rig.frames();
  rig.models.export_state = model_export::ExportAll{};
  rig.frames(1);
  on_export_folder(rig.models, rig.last_request(), std::filesystem::path("/src"), rig.host, rig.log);
  // The source must keep its exact bytes; checking that the file still exists would not notice an
  // overwrite.
  EXPECT_EQ(rig.host.fs.files.at("/src/rock.optimized.glb"), source);
  EXPECT_TRUE(rig.host.fs.files.count("/src/rock.optimized.optimized.glb"));
  EXPECT_TRUE(rig.host.fs.files.count("/src/rock.optimized-2.glb"));
  EXPECT_TRUE(rig.logged("rock.optimized.glb is an open model's source, so it is written as rock.optimized-2.glb."));
}

// Each "ok" line names the file as written, once it is written; a file that could not be written
// gets its reason instead, never an "ok".
TEST(ModelsExport, ReportLinesNameWhatWasWritten) {
  ExportRig rig;
  const Bytes source = testing::textured_grid_glb(2, false);
  rig.host.fs.files["/src/a.optimized.glb"] = source;  // another open model's source
  ASSERT_TRUE(rig.open("a.optimized.glb", source, "/src/a.optimized.glb"));
  ASSERT_TRUE(rig.open("a.glb", testing::textured_grid_glb(3, false), "/src/a.glb"));
  rig.frames();
  rig.models.export_state = model_export::ExportAll{};
  rig.frames(1);
  on_export_folder(rig.models, rig.last_request(), std::filesystem::path("/src"), rig.host, rig.log);
  ASSERT_TRUE(rig.models.export_report);
  std::vector<std::string> oks;
  // The prefix "ok    " is six characters long and itself contains double spaces, so the search
  // starts at 6. It finds the gap after the file name, and the cut drops the rest of the line.
  for (const std::string& line : rig.models.export_report->lines)
    if (line.starts_with("ok    ")) oks.push_back(line.substr(0, line.find("  ", 6)));
  EXPECT_EQ(oks, (std::vector<std::string>{"ok    a.optimized.glb → a.optimized.optimized.glb",
                                           "ok    a.glb → a.optimized-2.glb"}));
  EXPECT_TRUE(rig.host.fs.files.count("/src/a.optimized-2.glb"));
  for (const std::string& line : rig.models.export_report->lines) EXPECT_TRUE(rig.logged("  " + line)) << line;
  EXPECT_TRUE(rig.models.export_report->not_written.empty());

  // A folder that is a file: nothing written, and no "ok".
  rig.host.fs.files["/src/photo.jpg"] = {1};
  // The prepared names are the same as before, but the target is now /src/photo.jpg. The open
  // source lies in /src and not there, so a.glb is reported as a.optimized.glb without the "-2".
  rig.models.export_state = model_export::ExportAll{};
  rig.frames(1);
  // The first export already logged "ok" lines. Taking the size just before the answer limits the
  // last check to what this failed export logs.
  const std::size_t asked = rig.log.size();
  on_export_folder(rig.models, rig.last_request(), std::filesystem::path("/src/photo.jpg"), rig.host, rig.log);
  const ModelExportReport& failed = *rig.models.export_report;
  EXPECT_EQ(failed.written, 0u);
  EXPECT_EQ(failed.not_written, (std::vector<std::string>{"Not a directory", "Not a directory"}));
  EXPECT_EQ(failed.lines,
            (std::vector<std::string>{"ERROR a.optimized.glb: a.optimized.optimized.glb not written — Not a directory",
                                      "ERROR a.glb: a.optimized.glb not written — Not a directory"}));
  for (const std::string& text : rig.texts(asked)) EXPECT_FALSE(text.starts_with("  ok    ")) << text;
}

TEST(ModelsExport, ChangedTexturesAreReencodedAndReported) {
  ExportRig rig;
  ASSERT_TRUE(rig.open("grid.glb", testing::textured_grid_glb(2, false)));
  rig.frames();
  ASSERT_EQ(rig.images.entries.size(), 1u);
  ImageEntry& texture = rig.images.entries[0];
  // The model's group changed: the texture goes through the pipeline and is re-embedded.
  rig.images.groups[texture.group].changed = true;
  std::vector<std::string> lines;
  auto sink = [&](std::string line) { lines.push_back(std::move(line)); };
  const ModelEntry& model = rig.models.models[0];
  // The export function is called directly, with no dialog and no writing, and the sink collects
  // the lines that would go into the report.
  auto file = export_model_glb(rig.models, model, rig.images, rig.codecs(), sink);
  ASSERT_TRUE(file);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(lines[0].starts_with("tex   " + model.textures[0].file_name + ": ")) << lines[0];
  // Naming the format in the line shows that the texture went out as PNG, the kind a .glb can
  // hold.
  EXPECT_NE(lines[0].find("PNG"), std::string::npos) << lines[0];

  // The outputs a .glb cannot carry: kept, with the format word.
  lines.clear();
  texture.settings.output.format = core::OutputFormat::Tga;
  file = export_model_glb(rig.models, model, rig.images, rig.codecs(), sink);
  ASSERT_TRUE(file);
  EXPECT_EQ(lines, std::vector<std::string>{"keep  " + model.textures[0].file_name +
                                            " — a .glb can only carry PNG, JPEG or WebP, not tga"});
  // With its one texture kept, the model has nothing to re-embed, so the file is byte for byte the
  // optimised output and not a rewritten copy.
  EXPECT_EQ(file->file_bytes, model.optimized->output);
  // A distance field in grey goes out as PNG whatever the output says.
  texture.settings.output.format = core::OutputFormat::Jpeg;
  texture.settings.sdf.enabled = true;
  texture.settings.sdf.output = ::sdf::SdfOutput::Grey8;
  EXPECT_EQ(glb_texture_format(texture), core::ImageFormat::Png);
  // The Plane output does not force PNG, so the JPEG chosen above stands again.
  texture.settings.sdf.output = ::sdf::SdfOutput::Plane;
  EXPECT_EQ(glb_texture_format(texture), core::ImageFormat::Jpeg);
}

// A lossy WebP source kept in its own kind, with settings whose own flag says lossless and whose
// palette is on: the export embeds the very file that the preview showed and a save writes.
TEST(ModelsExport, ALossyWebpTextureIsEmbeddedAsItsPreviewSavesIt) {
  ExportRig rig;
  ASSERT_TRUE(rig.open("grid.glb", testing::textured_grid_glb(2, false)));
  rig.frames();
  ASSERT_EQ(rig.images.entries.size(), 1u);
  ImageEntry& texture = rig.images.entries[0];
  constexpr std::uint32_t kW = 12, kH = 8;
  // The pixels, the size and the source info are replaced together so that they describe the same
  // 12 × 8 image. The worker below gets the same pixels, which is what makes the two results
  // comparable.
  texture.source_pixels = testing::shared(testing::gradient(kW, kH));
  texture.size = {kW, kH};
  texture.source_info.format = core::ImageFormat::Webp;
  texture.source_info.webp_lossless = false;
  texture.settings.output.format = core::OutputFormat::Source;
  texture.settings.output.webpLossless = true;
  texture.settings.palette.enabled = true;
  texture.settings.palette.size = 4;
  // Without the changed flag the export would pass the embedded texture through as it is, and the
  // settings above would have no effect.
  rig.images.groups[texture.group].changed = true;

  // One codec object serves both the worker and the export, so any difference in the bytes comes
  // from the settings each path uses and not from the encoder.
  auto codecs = std::make_shared<testing::LossyFakeCodecs>();
  PipelineWorker worker{codecs, [] { return 0.0; }};
  // The source goes in first because the two jobs after it carry settings but no pixels. Setting
  // it gives no answer, hence the EXPECT_FALSE.
  EXPECT_FALSE(run_image_job(worker, SetSourceJob{1, texture.source_pixels, kW, kH, std::nullopt}));
  auto previewed = run_image_job(worker, RunJob{1, 1, texture.settings, core::ImageFormat::Webp, false});
  ASSERT_TRUE(previewed);
  const auto& preview = std::get<PreviewAnswer>(*previewed).outcome;
  ASSERT_TRUE(preview.ok()) << preview.error();
  // This confirms that the preview took the lossy route. The settings' own flag says lossless, so
  // the source's kind has won over it.
  ASSERT_TRUE(std::get<ImagePreview>(*preview).decoded_lossy);
  auto answered = run_image_job(worker, EncodeJob{1, 1, texture.settings, core::ImageFormat::Webp, false, false});
  ASSERT_TRUE(answered);
  const auto& saved = std::get<EncodedAnswer>(*answered).outcome;
  // An encode can fail with an error, or succeed without bytes. The second case is a refusal and
  // has no error text to print, so the message tells the two apart.
  ASSERT_TRUE(saved.ok() && saved->bytes) << (saved.ok() ? "refused" : saved.error());

  std::vector<std::string> lines;
  auto file = export_model_glb(rig.models, rig.models.models[0], rig.images, *codecs,
                               [&](std::string line) { lines.push_back(std::move(line)); });
  ASSERT_TRUE(file);
  // The textures are read back from the finished .glb, so the comparison covers what a reader of
  // the file gets and not an intermediate buffer.
  const auto embedded = read_model_textures(std::make_shared<const Bytes>(file->file_bytes));
  ASSERT_EQ(embedded.size(), 1u);
  EXPECT_EQ(embedded[0].mime, "image/webp");
  EXPECT_EQ(Bytes(embedded[0].bytes().begin(), embedded[0].bytes().end()), *saved->bytes);
}

// FNV-1a 64 as its definition gives it, for checking the hash a re-cook carries.
std::uint64_t fnv(std::string_view bytes, std::uint64_t hash = 0xcbf29ce484222325ull) {
  // The loop variable is unsigned because a signed char of 0x80 or more would be sign-extended and
  // change the upper bits of the hash. Passing an earlier result as hash continues it, so fnv(b,
  // fnv(a)) equals the hash of a followed by b.
  for (unsigned char c : bytes) hash = (hash ^ c) * 0x100000001b3ull;
  return hash;
}

TEST(ModelsExport, AHuboWithAClipIsCookedAgainWithTheSourceHash) {
  ExportRig rig;
  ASSERT_TRUE(rig.open("rig.glb", testing::textured_grid_glb(2, false)));
  ModelEntry& model = rig.models.models[0];
  model.recipe.format = core::ModelFormat::Hubo;
  // A clip belongs to a model through its content key, so it must carry this model's key to be
  // used in the export.
  AnimationSource clip{model.content_key, "walk", nullptr, {}};
  clip.settings.decimate = true;
  // The clip with the foreign key stands first on purpose: taking the first entry instead of
  // matching keys would cook with the wrong settings and give another hash.
  rig.models.animation_sources = {AnimationSource{"0:00000000", "other", nullptr, {}}, clip};
  rig.frames();
  rig.models.export_state = model_export::ExportAll{};
  rig.frames(1);
  const auto* awaiting = std::get_if<model_export::AwaitingExportFolder>(&rig.models.export_state);
  ASSERT_TRUE(awaiting);
  ASSERT_EQ(awaiting->files.size(), 1u);
  EXPECT_EQ(awaiting->files[0].name, "rig.optimized.hubo");
  auto hubo = hubo::read_hubo(awaiting->files[0].bytes);
  ASSERT_TRUE(hubo) << hubo.error();
  const Bytes& input = *rig.models.models[0].source;
  // The inner call hashes the source bytes and the outer one goes on with the settings text, so
  // the order is source first, then settings. The text covers the clip's settings as well as the
  // model's recipe.
  const std::uint64_t expected = fnv(batch_cook_settings_text(rig.models.models[0].recipe, clip.settings),
                                     fnv(std::string_view(reinterpret_cast<const char*>(input.data()), input.size())));
  EXPECT_EQ(hubo->recipe, expected);
  // The plain fingerprint knows nothing of the clip. A match would mean the optimised file was
  // passed on without being cooked again.
  EXPECT_NE(hubo->recipe, core::settings_fingerprint(input, rig.models.models[0].recipe));
}

TEST(ModelsExport, UvEditsThatCouldNotBeWrittenAreNamed) {
  ExportRig rig;
  ASSERT_TRUE(rig.open("grid.glb", testing::textured_grid_glb(2, false)));
  rig.frames();
  UvReady loaded;
  // The error is planted by hand. A failed UV write does not stop the export: the file is still
  // made and the warning tells the user that the edits are missing from it.
  loaded.state.write_error = "no such primitive";
  rig.models.models[0].uv = loaded;
  std::vector<std::string> lines;
  ASSERT_TRUE(export_model_glb(rig.models, rig.models.models[0], rig.images, rig.codecs(),
                               [&](std::string line) { lines.push_back(std::move(line)); }));
  EXPECT_EQ(lines, std::vector<std::string>{"WARN  grid.glb: its UV edits could not be written — no such primitive"});
}

TEST(ModelsExport, IslandsOutsideTheUnitSquare) {
  ModelEntry model;
  // A model whose UVs were not loaded counts as having no islands outside, so callers need no
  // check of their own.
  EXPECT_EQ(uv_islands_outside(model), 0u);
  UvReady loaded;
  core::GlbUvMesh mesh;
  // Island 0 spans 0.9..1.1 in u; island 1 stays inside; island 2 starts at NaN, then dips below 0.
  mesh.map.vertex_uvs = {0.9f, 0.5f, 1.1f, 0.5f, 0.2f, 0.2f, 0.8f, 0.8f, NAN, 0.5f, -0.1f, 0.5f};
  // Vertices pair up into three islands. Island 0 is out because 1.1 is above 1, island 2 because
  // -0.1 is below 0, which gives 2. Comparisons with NaN are false, so a running minimum that
  // started from the NaN would miss the -0.1.
  mesh.map.vertex_island = {0, 0, 1, 1, 2, 2};
  loaded.state.uv_mesh = mesh;
  model.uv = loaded;
  EXPECT_EQ(uv_islands_outside(model), 2u);
}

TEST(ModelsBundle, SavedIntoAnEmptyFolderReadsBack) {
  ExportRig rig;
  ASSERT_TRUE(rig.open("grid.glb", testing::textured_grid_glb(2, false)));
  rig.frames();
  ImageEntry& texture = rig.images.entries[0];
  // The palette cuts the number of colours so that the texture fits ZORB. Without it the bundle is
  // refused, as a later test shows.
  texture.settings.palette.enabled = true;
  rig.models.export_state = model_export::Bundle{rig.models.models[0].id};
  rig.frames(1);
  const auto* asked = std::get_if<dialog::PickFolder>(&rig.host.requests.back());
  ASSERT_TRUE(asked) << (rig.log.size() ? rig.log.entries().back().text : "");
  EXPECT_EQ(asked->title, "Save scene bundle as");
  on_export_folder(rig.models, asked->id, std::filesystem::path("/b"), rig.host, rig.log);
  // An empty folder has nothing to replace, so the bundle is written on the folder answer with no
  // second question.
  EXPECT_TRUE(std::holds_alternative<model_export::Idle>(rig.models.export_state));
  const std::string ok = rig.log.entries().back().text;
  EXPECT_TRUE(ok.starts_with("  ok    grid.glb → /b: 1 mesh(es), 8 triangle(s), 1 texture(s), ")) << ok;
  bool qesh = false, zorb_file = false;
  for (const auto& [path, bytes] : rig.host.fs.files) {
    // The comma expression gives true even when reading fails, after ADD_FAILURE has named the
    // file. The flag thus says whether a .qesh file was found at all, and a broken one is reported
    // separately. The .zorb line works the same way.
    if (path.ends_with(".qesh")) qesh = bool(qesh::read_qesh(bytes)) || (ADD_FAILURE() << path, true);
    if (path.ends_with(".zorb")) zorb_file = bool(zorb::decode_zorb(bytes)) || (ADD_FAILURE() << path, true);
  }
  EXPECT_TRUE(qesh);
  EXPECT_TRUE(zorb_file);
  EXPECT_TRUE(rig.host.fs.files.count("/b/scene.json"));
}

TEST(ModelsBundle, AFilledFolderAsksFirst) {
  ExportRig rig;
  ASSERT_TRUE(rig.open("grid.glb", testing::textured_grid_glb(2, false)));
  rig.frames();
  rig.images.entries[0].settings.palette.enabled = true;
  struct Case {
    int files;
    std::string tail;
  };
  // The question lists up to ten names. With 12 files it ends at f09 and adds "... and 2 more";
  // with exactly 10 there is no such line, which guards the boundary.
  for (const Case& c : {Case{12, "f09\n... and 2 more"}, Case{10, "f09"}}) {
    rig.host.fs.files.clear();
    rig.host.fs.dirs.insert("/full");
    // The leading zero makes alphabetical order equal to number order, so f00 comes first and f09
    // tenth.
    for (int i = 0; i < c.files; ++i)
      rig.host.fs.files["/full/f" + std::string(i < 10 ? "0" : "") + std::to_string(i)] = {1};
    const auto before = rig.host.fs.files;
    rig.models.export_state = model_export::Bundle{rig.models.models[0].id};
    rig.frames(1);
    on_export_folder(rig.models, rig.last_request(), std::filesystem::path("/full"), rig.host, rig.log);
    const auto* confirm = std::get_if<dialog::Confirm>(&rig.host.requests.back());
    ASSERT_TRUE(confirm);
    EXPECT_EQ(confirm->title, "Overwrite files?");
    EXPECT_EQ(confirm->message, "Write into full?");
    EXPECT_EQ(confirm->confirm_label, "Write Here");
    EXPECT_TRUE(confirm->detail.starts_with(std::to_string(c.files) + " file(s) already here may be replaced:\nf00\n"));
    EXPECT_TRUE(confirm->detail.ends_with(c.tail)) << confirm->detail;
    // At this point the bundle is held in the state and the disk is unchanged. A "no" drops it,
    // which the comparison with the earlier copy of the files confirms.
    EXPECT_TRUE(std::holds_alternative<model_export::AwaitingOverwrite>(rig.models.export_state));
    EXPECT_EQ(rig.host.fs.files, before);
    on_overwrite_answer(rig.models, confirm->id, false, rig.host, rig.log);
    EXPECT_EQ(rig.log.entries().back().text, "Cancelled — nothing was written.");
    EXPECT_EQ(rig.host.fs.files, before);
  }
  rig.models.export_state = model_export::Bundle{rig.models.models[0].id};
  rig.frames(1);
  on_export_folder(rig.models, rig.last_request(), std::filesystem::path("/full"), rig.host, rig.log);
  // The confirmation is now the newest request, so last_request gives its id and no longer that of
  // the folder dialog.
  on_overwrite_answer(rig.models, rig.last_request(), true, rig.host, rig.log);
  EXPECT_TRUE(rig.host.fs.files.count("/full/scene.json"));
  // Writing into a filled folder replaces files with matching names and leaves the rest: f03 is
  // not part of the bundle and survives.
  EXPECT_TRUE(rig.host.fs.files.count("/full/f03"));

  // A write that fails after "Write Here" leaves every file as it was.
  rig.host.fs.files.clear();
  rig.host.fs.dirs = {"/full"};
  rig.host.fs.files["/full/f00"] = {9, 9};
  rig.host.fs.files["/full/scene.json/inside"] = {7};
  // A folder now stands where scene.json should go, so writing that file has to fail. The f00 file
  // makes the target count as filled, so the path still runs through the overwrite question.
  rig.host.fs.dirs.insert("/full/scene.json");
  const auto before = rig.host.fs.files;
  rig.models.export_state = model_export::Bundle{rig.models.models[0].id};
  rig.frames(1);
  on_export_folder(rig.models, rig.last_request(), std::filesystem::path("/full"), rig.host, rig.log);
  on_overwrite_answer(rig.models, rig.last_request(), true, rig.host, rig.log);
  EXPECT_TRUE(rig.log.entries().back().text.starts_with("Not saved as a bundle: ")) << rig.log.entries().back().text;
  EXPECT_EQ(rig.host.fs.files, before);
}

TEST(ModelsBundle, RefusalsNameTheirCause) {
  ExportRig rig;
  ASSERT_TRUE(rig.open("grid.glb", testing::textured_grid_glb(2)));
  rig.frames();
  // The normal map is locked; the colour texture has too many colours for ZORB without a palette.
  auto made = model_to_bundle(rig.models.models, 99, rig.images, rig.codecs(), "now");
  ASSERT_FALSE(made);
  EXPECT_EQ(made.error(), "no such model");
  // Unlike the unknown id before it, this is an open, finished model. The refusal now comes from
  // its textures, and the message ends with the profiles that would solve it.
  made = model_to_bundle(rig.models.models, rig.models.models[0].id, rig.images, rig.codecs(), "now");
  ASSERT_FALSE(made);
  EXPECT_TRUE(made.error().find("does not fit ZORB: ") != std::string::npos) << made.error();
  EXPECT_TRUE(made.error().ends_with("(the \"Texture 256\" or \"ZORB sprite\" profile does it in one go)"));

  ModelTexture texture;
  texture.file_name = "n.png";
  texture.status = "normal map, written back as it is";
  EXPECT_EQ(locked_texture_message(texture),
            "n.png is locked (normal map, written back as it is), so it cannot become ZORB");
  // Without a status there is no stored reason to quote, so the message falls back to "not in
  // Images".
  texture.status.reset();
  EXPECT_EQ(locked_texture_message(texture), "n.png is locked (not in Images), so it cannot become ZORB");

  // Bundle names that would leave the folder are refused before anything is written.
  for (const char* bad : {"/abs.qesh", "./a.qesh", "a/../b.qesh", "a\\b.qesh", "c:d.qesh"}) {
    ModelBundle bundle;
    bundle.name = "x.glb";
    // The valid scene.json is listed before the bad name. If names were checked one at a time
    // while writing, scene.json would already be on disk when the bad one is refused, so the whole
    // list has to be checked first.
    bundle.files = {{"scene.json", {1}}, {bad, {2}}};
    rig.host.fs.files.clear();
    EXPECT_FALSE(write_model_bundle(rig.host, "/safe", bundle, rig.log)) << bad;
    EXPECT_TRUE(rig.host.fs.files.empty()) << bad;
    EXPECT_TRUE(rig.log.entries().back().text.starts_with("Not saved as a bundle: ")) << rig.log.entries().back().text;
  }
}

TEST(ModelsPack, NamesAndStems) {
  struct Case {
    const char* in;
    const char* stem;
    const char* pack;
  };
  for (const Case& c : std::vector<Case>{{"car.glb", "car", "car.glb"},
                                         {"noext", "noext", "noext"},
                                         {".hidden", ".hidden", ".hidden"},
                                         {"a/b\\c.d.glb", "c.d", "c.d.glb"},
                                         {"..", "..", "combined.glb"},
                                         {"x/", "x/", "combined.glb"},
                                         {"c:\x01q.glb", "c:\x01q", "c__q.glb"}}) {
    // Both slash kinds end a folder part and just the last extension goes, so "a/b\\c.d.glb" has
    // the stem "c.d". A leading dot starts no extension. ".." and "x/" leave no usable file name,
    // so the pack is called combined.glb. In "c:\x01q.glb" the colon and the control character
    // each become "_".
    EXPECT_EQ(file_stem_text(c.in), c.stem) << c.in;
    EXPECT_EQ(pack_file_name(c.in), c.pack) << c.in;
  }
  EXPECT_EQ(part_file_piece("a/b:c"), "a_b_c");
  EXPECT_EQ(part_file_piece("w\x02<h>\"e|e*l?\\"), "w_h__e_e_l__");
}

TEST(ModelsPack, SplitAndPackOpenNewModels) {
  ExportRig rig;
  ASSERT_TRUE(rig.open("car.glb", testing::two_part_glb("Wheel", "wheel")));
  const std::uint64_t car = rig.models.models[0].id;
  // No frame has run yet, so the model has no optimised result to split. The call returns an error
  // and does not wait; the caller has to try again later.
  auto early = split_model(rig.models, car, rig.images, rig.codecs(), rig.log);
  ASSERT_FALSE(early);
  EXPECT_EQ(early.error(), "Wait for the model to finish optimizing.");
  ASSERT_TRUE(rig.open("x.glb", testing::two_part_glb("a/b:c", "d")));
  rig.frames();
  auto waiting = rig.open("late.glb", testing::textured_grid_glb(1, false));
  ASSERT_TRUE(waiting);
  // late.glb has had no frame since it was opened, and pack_ids includes it. One unfinished model
  // is enough to refuse the whole pack.
  auto refused = pack_models(rig.models, pack_ids(rig.models), "all.glb", rig.images, rig.codecs(), rig.log);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "Wait for every model to finish optimizing.");
  rig.frames();

  auto parts = list_model_parts(rig.models, car);
  ASSERT_TRUE(parts) << parts.error();
  EXPECT_EQ(*parts, (std::vector<std::string>{"Wheel", "wheel"}));
  rig.models.selected = car;
  rig.models.pack_request = pack_request::Split{car};
  run_pending_pack(rig.models, rig.images, rig.codecs(), rig.log);
  EXPECT_TRUE(rig.logged("Split car into 2 model(s); it is left out of packing."));
  EXPECT_EQ(rig.models.selected, car);
  // The original is left out of packing because its parts are now open as models of their own;
  // packing both would put the same geometry in twice.
  EXPECT_TRUE(rig.models.pack_settings.excluded.count(car));
  std::vector<std::string> names;
  for (const ModelEntry& m : rig.models.models) names.push_back(m.name);
  // New models are added at the end, which the indexes 3 and 4 below rely on. "Wheel" and "wheel"
  // differ only in case, so the second part gets "_2" to keep the file names apart.
  EXPECT_EQ(names, (std::vector<std::string>{"car.glb", "x.glb", "late.glb", "car_Wheel.glb", "car_wheel_2.glb"}));
  auto x_parts = split_model(rig.models, rig.models.models[1].id, rig.images, rig.codecs(), rig.log);
  ASSERT_TRUE(x_parts) << x_parts.error();
  EXPECT_EQ(find_model(rig.models, x_parts->front())->name, "x_a_b_c.glb");

  // The split parts are new models and need their own optimising before they can be packed.
  rig.frames();
  const std::vector<std::uint64_t> ids{rig.models.models[3].id, rig.models.models[4].id};
  // One model gives its stem with "_packed" added; an empty choice falls back to the same default
  // name that pack_file_name uses.
  EXPECT_EQ(pack_name_for(rig.models, {ids[0]}), "car_Wheel_packed.glb");
  EXPECT_EQ(pack_name_for(rig.models, {}), "combined.glb");
  // The folders in the requested name are dropped, so the new model is called wheels.glb.
  rig.models.pack_request = pack_request::Pack{ids, "../sub/wheels.glb"};
  run_pending_pack(rig.models, rig.images, rig.codecs(), rig.log);
  EXPECT_TRUE(std::holds_alternative<pack_request::None>(rig.models.pack_request));
  EXPECT_TRUE(rig.logged("Packed 2 model(s) into wheels.glb."));
  const ModelEntry& packed = rig.models.models.back();
  EXPECT_EQ(packed.name, "wheels.glb");
  auto document = core::load_gltf(*packed.source);
  ASSERT_TRUE(document);
  const core::JsonArray* nodes = document->root.get("nodes")->if_array();
  ASSERT_TRUE(nodes);
  std::vector<std::string> roots;
  // This collects every named node, not just the top ones, and skips nodes without a name. Each
  // packed model must show up under a node named after its file stem, which keeps the two wheels
  // apart in the combined scene.
  for (const core::JsonValue& node : *nodes)
    if (const core::JsonValue* name = node.if_object()->get("name"))
      roots.push_back(std::string(name->if_string()->text.view()));
  EXPECT_NE(std::find(roots.begin(), roots.end(), "car_Wheel"), roots.end());
  EXPECT_NE(std::find(roots.begin(), roots.end(), "car_wheel_2"), roots.end());

  rig.models.pack_request = pack_request::Pack{{}, "none.glb"};
  run_pending_pack(rig.models, rig.images, rig.codecs(), rig.log);
  // Served through the pending request, an error is logged with the "Pack: " or "Split: " prefix.
  // The direct calls above return the same kind of text without it.
  EXPECT_EQ(rig.log.entries().back().text, "Pack: Choose at least one model to pack.");
  rig.models.pack_request = pack_request::Split{12345};
  run_pending_pack(rig.models, rig.images, rig.codecs(), rig.log);
  EXPECT_EQ(rig.log.entries().back().text, "Split: That model is no longer open.");
}

TEST(ModelsPack, HuboModelsPackAndSplit) {
  ExportRig rig;
  ASSERT_TRUE(rig.open("a.glb", testing::two_part_glb("one", "two")));
  ASSERT_TRUE(rig.open("b.glb", testing::two_part_glb("three", "four")));
  for (ModelEntry& m : rig.models.models) {
    m.recipe.format = core::ModelFormat::Hubo;
    // The format changes after opening, so the job is scheduled again; otherwise the result could
    // still be the one for the old format.
    m.job.schedule(0);
  }
  rig.frames();
  // The assertion stops here if the result carries no cooked_glb, so a failed cook is not mistaken
  // for a fault in packing or splitting.
  ASSERT_TRUE(rig.models.models[0].optimized && rig.models.models[0].optimized->cooked_glb);
  auto packed = pack_models(rig.models, pack_ids(rig.models), "ab.glb", rig.images, rig.codecs(), rig.log);
  ASSERT_TRUE(packed) << packed.error();
  // The packed model was added at the end, so index 1 is still b.glb, whose parts "three" and
  // "four" give the two models counted below.
  auto parts = split_model(rig.models, rig.models.models[1].id, rig.images, rig.codecs(), rig.log);
  ASSERT_TRUE(parts) << parts.error();
  EXPECT_EQ(parts->size(), 2u);
}

}  // namespace
}  // namespace vantolin::ui
