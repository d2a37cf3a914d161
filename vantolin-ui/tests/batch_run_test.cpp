// Batch runs over a memory host: the run record, the format rule, the summary, recipes, and
// the model path walked through a fake model port.
#include "vantolin-ui/batch/batch_run.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "vantolin-core/common/recipe/builtin_profiles.h"
#include "vantolin-ui/batch/batch_file.h"
#include "vantolin-ui/tests/fake_host.h"
#include "vantolin-ui/tests/image_fixtures.h"

namespace vantolin::ui {
namespace {

using Lines = std::vector<std::string>;

Bytes text_bytes(std::string_view text) { return Bytes(text.begin(), text.end()); }
std::string text_of(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Returns a copy of the first built-in profile, so a test can add a mesh or animation section
// without touching the built-in list.
core::Profile default_profile() { return core::builtin_profiles().front(); }

// A port whose models are told apart by their bytes: "mesh", "both" (mesh and animation),
// "anim" (two animations, no mesh); anything else is no glTF binary.
BatchModelPort fake_port(Lines& calls) {
  // The steps that produce output append a line to calls, while inspection and the texture queries
  // leave no trace. The lambdas hold calls by reference, so that vector must outlive the port.
  BatchModelPort port;
  port.inspect_glb = [](BatchByteView bytes) -> std::optional<BatchGlbFacts> {
    const std::string text(bytes.begin(), bytes.end());
    // The first number is the vertex count and the second the number of animations. These two
    // facts decide which branch a model takes, so a four-letter text is enough to steer the run.
    if (text.starts_with("mesh")) return BatchGlbFacts{24, 0};
    if (text.starts_with("both")) return BatchGlbFacts{24, 1};
    if (text.starts_with("anim")) return BatchGlbFacts{0, 2};
    return std::nullopt;
  };
  port.read_model_textures = [](BatchByteView) {
    return std::vector<BatchModelTexture>{{0, "albedo.png", *testing::png_file(8, 8)},
                                          {1, "normal.png", *testing::png_file(8, 8)}};
  };
  // A label marks a texture to be kept as it is. Of the two textures in a fake model, only
  // albedo.png is thus open to re-encoding.
  port.texture_status_label = [](const BatchModelTexture& texture) -> std::optional<std::string> {
    if (texture.name == "normal.png") return "normal map, written back as it is";
    return std::nullopt;
  };
  port.optimize_model = [&calls](BatchByteView, const core::OptimizeSettings& settings,
                                 std::span<const BatchTextureEdit> edits,
                                 const core::DracoCodec*) -> core::Result<BatchModelResult> {
    // Records the number of texture edits and the type of the first, as in "optimize 1 image/png".
    // With no edits it is just "optimize 0", and edits[0] is not touched.
    calls.push_back("optimize " + std::to_string(edits.size()) + (edits.empty() ? "" : " " + edits[0].mime));
    BatchModelResult result;
    const bool hubo = settings.format == core::ModelFormat::Hubo;
    // The lengths of the fake outputs show up in the expected lines. "OPTIMIZED" and "HUBO-MESH"
    // are 9 bytes, "ANIMS" 5 and "HUBO" 4, so a line's size tells which step made the file.
    result.bytes = text_bytes(hubo ? "HUBO-MESH" : "OPTIMIZED");
    if (hubo) result.intermediate = text_bytes("GLB-MESH");
    result.notes = {"2 vertices welded"};
    return result;
  };
  port.optimize_animation_glb = [&calls](BatchByteView, std::optional<BatchByteView> rig,
                                         const core::AnimationOptimizeSettings&) -> core::Result<BatchAnimationResult> {
    calls.push_back(std::string("animation rig ") + (rig ? "yes" : "no"));
    // It reports one animation although "anim" inspects as two, which shows whether a line's count
    // came from this step or from the inspection.
    return BatchAnimationResult{text_bytes("ANIMS"), 1, true};
  };
  port.optimize_animation_over_mesh = [&calls](BatchByteView mesh, BatchByteView,
                                               const core::AnimationOptimizeSettings& s, const std::string& name,
                                               const BatchLineSink& sink) {
    calls.push_back("over " + std::string(mesh.begin(), mesh.end()) + (s.strip_geometry ? " strip" : ""));
    sink("anim  " + name + ": animation from Animations, 1 animation(s)");
    return text_bytes("MESH+ANIM");
  };
  port.cook_hubo = [&calls](BatchByteView glb, const core::OptimizeSettings&,
                            std::uint64_t) -> core::Result<BatchBytes> {
    calls.push_back("cook " + std::string(glb.begin(), glb.end()));
    return text_bytes("HUBO");
  };
  return port;
}

// Runs go from /art to /out on a memory host. start() creates the run and run_all() steps it to
// the end, gathering the lines in order. A test that changes the port or the recipe switch must do
// so before the first step.
class BatchRunTest : public ::testing::Test {
 protected:
  void put(const std::string& path, const Bytes& bytes) { ASSERT_TRUE(host.write_file(path, bytes).ok()); }

  BatchRun start(core::Profile profile, std::optional<BatchFormat> format = std::nullopt,
                 std::optional<std::string> out = "/out") {
    auto run = BatchRun::create(host, "/art", std::move(profile), std::move(out), format);
    EXPECT_TRUE(run.ok()) << (run.ok() ? "" : run.error());
    // A failed creation is recorded and an empty run returned, so the helper has a value to give
    // back without dereferencing an error.
    return run ? std::move(*run) : BatchRun{};
  }
  Lines run_all(BatchRun& run) {
    Lines all;
    while (!run.done)
      for (std::string& line : run.step(host, codecs)) all.push_back(std::move(line));
    return all;
  }

  testing::FakeHost host;
  // The order of these members matters: port refers to calls, and codecs refers to images and
  // port. Since codecs sees the port by reference, a test can replace one of its functions after
  // the fixture is built.
  Lines calls;
  BatchModelPort port = fake_port(calls);
  testing::LossyFakeCodecs images;
  BatchCodecs codecs{images, nullptr, port};
};

TEST(BatchFormatWords, OnlyTheExactWordsNameAFormat) {
  EXPECT_EQ(parse_batch_format("png"), BatchFormat::Png);
  EXPECT_EQ(parse_batch_format("tga"), BatchFormat::Tga);
  EXPECT_EQ(parse_batch_format("jpeg"), BatchFormat::Jpeg);
  EXPECT_EQ(parse_batch_format("webp"), BatchFormat::Webp);
  EXPECT_EQ(parse_batch_format("zorb"), BatchFormat::Zorb);
  EXPECT_EQ(parse_batch_format("same"), BatchFormat::Same);
  EXPECT_EQ(parse_batch_format("hubo"), BatchFormat::Hubo);
  // The words are matched exactly, so an abbreviation, capitals or a stray space give no format. A
  // run created with no format then follows its profile.
  for (const char* word : {"jpg", "PNG", "", " png", "hubo "})
    EXPECT_EQ(parse_batch_format(word), std::nullopt) << word;
}

TEST(BatchSummary, PartsAndSizeChange) {
  struct Case {
    std::uint64_t written, skipped, failed, in, out;
    const char* summary;
  };
  // Zero counts of skipped and failed files are left out, and so is the size part when no bytes
  // were read. In the last case 1500 bytes are 1500 / 1024 = 1.46, shown as 1.5 KB, and the growth
  // of 50.0% has no plus sign.
  const Case cases[] = {
      {0, 0, 0, 0, 0, "0 written into /out"},
      {3, 0, 0, 2097152, 1048576, "3 written into /out — 2.00 MB → 1.00 MB (-50.0%)"},
      {0, 0, 4, 0, 0, "0 written, 4 failed into /out"},
      {1, 2, 1, 1000, 1500, "1 written, 2 skipped, 1 failed into /out — 1000 B → 1.5 KB (50.0%)"},
  };
  for (const Case& c : cases) {
    BatchRun run;
    run.out_dir = "/out";
    run.written = c.written, run.skipped = c.skipped, run.failed = c.failed, run.bytes_in = c.in, run.bytes_out = c.out;
    EXPECT_EQ(format_batch_summary(run), c.summary);
  }
}

// The change is measured against the size before: 63 from 100 is -37 and 112 is +12. A size before
// of zero gives "0", as there is nothing to divide by.
TEST(BatchSizeChange, WholePercentWithTheSignOfAGrowth) {
  EXPECT_EQ(batch_size_change(100, 63), "-37");
  EXPECT_EQ(batch_size_change(100, 112), "+12");
  EXPECT_EQ(batch_size_change(100, 100), "0");
  EXPECT_EQ(batch_size_change(0, 50), "0");
}

TEST(BatchNames, UniqueWithoutRegardToCase) {
  const std::vector<std::string> taken{"A.png", "a-2.PNG", "notes"};
  EXPECT_EQ(unique_file_name("b.png", taken), "b.png");
  // "a.png" collides with "A.png", then "a-2.png" with "a-2.PNG", so the count goes on to 3. The
  // number goes before the extension, or at the end of a name that has none.
  EXPECT_EQ(unique_file_name("a.png", taken), "a-3.png");
  EXPECT_EQ(unique_file_name("NOTES", taken), "NOTES-2");
  EXPECT_EQ(describe_reencoded_textures(0), "");
  EXPECT_EQ(describe_reencoded_textures(1), ", 1 texture re-encoded");
  EXPECT_EQ(describe_reencoded_textures(3), ", 3 textures re-encoded");
}

TEST_F(BatchRunTest, AnEmptyFolderTakesOneStep) {
  ASSERT_TRUE(host.fs.create_dirs("/art").ok());
  put("/art/readme.txt", text_bytes("x"));
  auto run = BatchRun::create(host, "/art", default_profile(), std::nullopt, std::nullopt);
  ASSERT_TRUE(run.ok());
  EXPECT_EQ(run->out_dir, "/art/optimized");
  // The first step reports the empty folder and finishes the run. Further steps are harmless and
  // return no lines, so a caller may step once too often.
  EXPECT_EQ(run->step(host, codecs), Lines{"No .png, .tga, .jpg, .webp, .zorb or .glb files in /art."});
  EXPECT_TRUE(run->done);
  EXPECT_TRUE(run->step(host, codecs).empty());
  EXPECT_EQ(batch_report_text(*run),
            "No .png, .tga, .jpg, .webp, .zorb or .glb files in /art.\n\n0 written into /art/optimized");
}

// Each result is checked against the sources only where something already lies at its name, so
// a run into a new folder does not compare every result with every source file.
TEST(BatchWrites, OnlyATakenNameIsComparedWithTheSources) {
  testing::FakeHost host;
  for (const char* name : {"a.png", "b.png", "c.png", "d.png"})
    ASSERT_TRUE(host.write_file(std::string("/art/") + name, *testing::png_file(8, 8)).ok());
  // This puts a file at one of the four output names before the run. One taken name against four
  // sources gives 4 comparisons, where checking all results would give 16.
  ASSERT_TRUE(host.write_file("/out/c.png", *testing::png_file(4, 4)).ok());
  BatchModelPort port;
  testing::LossyFakeCodecs images;
  auto run = BatchRun::create(host, "/art", default_profile(), "/out", std::nullopt);
  ASSERT_TRUE(run.ok());
  while (!run->done) run->step(host, BatchCodecs{images, nullptr, port});
  EXPECT_EQ(run->written, 4u);
  EXPECT_EQ(host.same_file_asked, 4) << "only c.png, against the four sources";
}

TEST_F(BatchRunTest, AFolderThatCannotBeListedIsTheHostsText) {
  auto run = BatchRun::create(host, "/nowhere", default_profile(), std::nullopt, std::nullopt);
  ASSERT_FALSE(run.ok());
  // The expected text is taken from the host itself, so the test holds whatever wording the host
  // uses for a missing folder.
  EXPECT_EQ(run.error(), host.read_dir("/nowhere").error());
}

TEST_F(BatchRunTest, TheOutputFolderLosesTrailingSeparators) {
  ASSERT_TRUE(host.fs.create_dirs("/art").ok());
  for (const auto& [folder, out] : {std::pair{"/art//", "/art/optimized"}, std::pair{"/art/", "/art/optimized"}}) {
    auto run = BatchRun::create(host, folder, default_profile(), std::nullopt, std::nullopt);
    ASSERT_TRUE(run.ok()) << folder;
    EXPECT_EQ(run->out_dir, out);
  }
}

TEST_F(BatchRunTest, TheFormatRuleFollowsTheWordThenTheProfile) {
  ASSERT_TRUE(host.fs.create_dirs("/art").ok());
  core::Profile hubo_mesh = default_profile();
  // The profile asks for .hubo models through its mesh section, which is separate from the image
  // format in its settings.
  hubo_mesh.mesh = nlohmann::json{{"format", "hubo"}};
  core::Profile jpeg = default_profile();
  jpeg.settings.output.format = core::OutputFormat::Jpeg;
  struct Case {
    core::Profile profile;
    std::optional<BatchFormat> word;
    BatchFormat format;
    bool cook;
  };
  // Image format and cooking are decided separately. With no word, the profile settles both. The
  // word png changes the images while models still cook as the profile asks, same turns the
  // cooking off, and hubo turns it on even for a profile without a mesh section.
  const Case cases[] = {
      {default_profile(), parse_batch_format("jpg"), BatchFormat::Same, false},
      {jpeg, std::nullopt, BatchFormat::Jpeg, false},
      {hubo_mesh, std::nullopt, BatchFormat::Same, true},
      {hubo_mesh, BatchFormat::Png, BatchFormat::Png, true},
      {hubo_mesh, BatchFormat::Same, BatchFormat::Same, false},
      {default_profile(), BatchFormat::Hubo, BatchFormat::Hubo, true},
  };
  for (const Case& c : cases) {
    BatchRun run = start(c.profile, c.word);
    EXPECT_EQ(run.format, c.format);
    EXPECT_EQ(run.cook_hubo, c.cook);
  }
}

// A file the reader warned about is written, and its line says what the reader warned of.
TEST_F(BatchRunTest, AFilesLineCarriesTheReadersWarnings) {
  put("/art/damaged.png", *testing::png_with_bad_checksum(4, 4));
  put("/art/fine.png", *testing::png_file(4, 4));
  BatchRun run = start(default_profile(), BatchFormat::Png);
  const Lines all = run_all(run);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_TRUE(all[0].starts_with("ok    damaged.png → damaged.png  4×4, ")) << all[0];
  EXPECT_TRUE(all[0].ends_with(std::string("%) — warning: ") + testing::kBadChecksumWarning)) << all[0];
  EXPECT_TRUE(all[1].starts_with("ok    fine.png → fine.png  4×4, ")) << all[1];
  EXPECT_TRUE(all[1].ends_with("%)")) << all[1];
  EXPECT_EQ(run.written, 2u);
}

TEST_F(BatchRunTest, WithoutAModelPortEveryModelFailsPlainly) {
  put("/art/a.glb", text_bytes("mesh"));
  put("/art/b.png", *testing::png_file(4, 4));
  // A default port has no functions set, which stands for a build without model support. The model
  // becomes an error line, and the image after it is still written.
  BatchModelPort empty;
  BatchCodecs bare{images, nullptr, empty};
  BatchRun run = start(default_profile(), BatchFormat::Png);
  Lines all;
  while (!run.done)
    for (std::string& line : run.step(host, bare)) all.push_back(line);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0],
            "ERROR a.glb: Reading glTF binaries is not available in this build, so the model was not processed");
  EXPECT_TRUE(all[1].starts_with("ok    b.png → b.png  4×4, ")) << all[1];
  EXPECT_EQ(run.failed, 1u);
  EXPECT_EQ(run.written, 1u);
  EXPECT_FALSE(host.exists("/out/a.glb"));
}

TEST_F(BatchRunTest, TheModelPathWalksEveryBranch) {
  put("/art/anim.glb", text_bytes("anim"));
  put("/art/both.glb", text_bytes("both"));
  put("/art/mesh.glb", text_bytes("mesh"));
  put("/art/x.GLB", text_bytes("not a model"));
  core::Profile profile = default_profile();
  // Decimation differs from the default animation settings, so clips go through an animation step
  // instead of being kept. The file with both parts is optimized as a mesh first, and its
  // animation is then laid over that result.
  profile.animation = nlohmann::json{{"decimate", true}};
  BatchRun run = start(profile);
  EXPECT_EQ(run_all(run), (Lines{
                              "ok    anim.glb → anim.glb  1 animation, 4 B → 5 B",
                              "WARN  both.glb: 2 vertices welded",
                              "anim  both.glb: animation from Animations, 1 animation(s)",
                              "ok    both.glb → both.glb  mesh, animation, 4 B → 9 B",
                              "WARN  mesh.glb: 2 vertices welded",
                              "ok    mesh.glb → mesh.glb  mesh, 4 B → 9 B",
                              "skip  x.GLB — no mesh geometry or animation in it",
                          }));
  EXPECT_EQ(calls, (Lines{"animation rig no", "optimize 0", "over OPTIMIZED", "optimize 0"}));
  EXPECT_EQ(text_of(*host.read_file("/out/both.glb")), "MESH+ANIM");
  EXPECT_EQ(run.written, 3u);
  EXPECT_EQ(run.skipped, 1u);
  // Three models of 4 bytes make 12. The skipped x.GLB holds 11 bytes, and they are not counted,
  // so the size change in the summary covers written files only.
  EXPECT_EQ(run.bytes_in, 12u);
}

TEST_F(BatchRunTest, DefaultAnimationSettingsKeepTheFileAndHuboCooksIt) {
  put("/art/anim.glb", text_bytes("anim"));
  put("/art/both.glb", text_bytes("both"));
  put("/art/mesh.glb", text_bytes("mesh"));
  // The default animation settings change nothing, so no animation step is called and anim.glb
  // keeps its two clips. A model with only a mesh takes the optimizer's .hubo bytes directly, 9 B,
  // while the other two go through the cook and come out at 4 B.
  BatchRun run = start(default_profile(), BatchFormat::Hubo);
  EXPECT_EQ(run_all(run), (Lines{
                              "ok    anim.glb → anim.hubo  2 animations, .hubo, 4 B → 4 B",
                              "WARN  both.glb: 2 vertices welded",
                              "ok    both.glb → both.hubo  mesh, animation, .hubo, 4 B → 4 B",
                              "WARN  mesh.glb: 2 vertices welded",
                              "ok    mesh.glb → mesh.hubo  mesh, .hubo, 4 B → 9 B",
                          }));
  // The animation file is cooked as it is; the mesh-and-animation result from its glTF binary.
  EXPECT_EQ(calls, (Lines{"cook anim", "optimize 0", "cook GLB-MESH", "optimize 0"}));
}

TEST_F(BatchRunTest, StripGeometryTakesTheAnimationBranchWithTheFileAsRig) {
  put("/art/both.glb", text_bytes("both"));
  core::Profile profile = default_profile();
  // Stripping drops the mesh from the output, so optimizing it would be wasted work. The file is
  // still handed over as the rig, since it holds a mesh as well as the animation.
  profile.animation = nlohmann::json{{"stripGeometry", true}};
  BatchRun run = start(profile);
  EXPECT_EQ(run_all(run), Lines{"ok    both.glb → both.glb  1 animation, mesh stripped, 4 B → 5 B"});
  EXPECT_EQ(calls, Lines{"animation rig yes"});
}

TEST_F(BatchRunTest, AMeshSectionReencodesColourTexturesOnly) {
  put("/art/mesh.glb", text_bytes("mesh"));
  core::Profile profile = default_profile();
  // An empty mesh section is enough to switch texture re-encoding on. The default profile has
  // none, and the earlier runs with it sent no edits.
  profile.mesh = nlohmann::json::object();
  {
    BatchRun run = start(profile, BatchFormat::Png);
    const Lines lines = run_all(run);
    EXPECT_EQ(lines.back(), "ok    mesh.glb → mesh.glb  mesh, 1 texture re-encoded, 4 B → 9 B");
    // The calls pile up across the two runs in this test, so the last entry is the one that
    // belongs to the run just finished.
    EXPECT_EQ(calls.back(), "optimize 1 image/png");
  }
  {
    BatchRun run = start(profile, BatchFormat::Tga);
    const Lines lines = run_all(run);
    // The three lines are the kept texture, the optimizer's warning and the result. The model
    // itself is still written when its texture cannot take the requested format.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "keep  mesh.glb › albedo.png — a .glb can only carry PNG, JPEG or WebP, not TGA");
    EXPECT_EQ(lines[2], "ok    mesh.glb → mesh.glb  mesh, 4 B → 9 B");
    EXPECT_EQ(calls.back(), "optimize 0");
  }
}

TEST_F(BatchRunTest, AFileThatThrowsFailsAloneAndTheRunGoesOn) {
  put("/art/a.glb", text_bytes("mesh"));
  put("/art/b.glb", text_bytes("mesh"));
  put("/art/c.glb", text_bytes("mesh"));
  int call = 0;
  // The replacement fails in three ways: a standard exception, whose text is shown, a thrown int,
  // which carries no text and gets a general message, and an ordinary error result.
  port.optimize_model = [&](BatchByteView, const core::OptimizeSettings&, std::span<const BatchTextureEdit>,
                            const core::DracoCodec*) -> core::Result<BatchModelResult> {
    ++call;
    if (call == 1) throw std::runtime_error("index out of range");
    if (call == 2) throw 7;
    return core::fail(std::string("optimize failed: no buffer"));
  };
  BatchRun run = start(default_profile());
  EXPECT_EQ(run_all(run), (Lines{"ERROR a.glb: index out of range", "ERROR b.glb: it could not be processed",
                                 "ERROR c.glb: optimize failed: no buffer"}));
  EXPECT_EQ(format_batch_summary(run), "0 written, 3 failed into /out");
}

TEST_F(BatchRunTest, WithRecipesAndNoneAnywhereEachFileNamesTheBatchProfile) {
  put("/art/a.png", *testing::png_file(4, 4));
  put("/art/b.png", *testing::png_file(4, 4));
  BatchRun run = start(default_profile(), BatchFormat::Png);
  // Recipes are switched on after the run is created and before its first step. Each image then
  // yields two lines, one naming where its settings come from and one with the result, so two
  // images give four.
  run.use_recipes = true;
  const Lines lines = run_all(run);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "      a.png: no recipe beside it — through “" + default_profile().name + "”");
  EXPECT_TRUE(lines[1].starts_with("ok    a.png → a.png")) << lines[1];
  EXPECT_EQ(lines[2], "      b.png: no recipe beside it — through “" + default_profile().name + "”");
}

TEST_F(BatchRunTest, ARecipeBesideAFileIsItsWholeProfile) {
  put("/art/a.png", *testing::png_file(8, 8));
  // The recipe resizes a.png from 8×8 to 4×4, while b.png has none and stays 8×8 under the batch
  // profile. The differing sizes show that one file's recipe does not leak into the next. The
  // recipe file itself is not taken as a source.
  put("/art/a.png.recipe.ron", text_bytes("(settings: (resize: (enabled: true, width: 4, height: 4)))"));
  put("/art/b.png", *testing::png_file(8, 8));
  BatchRun run = start(default_profile(), BatchFormat::Png);
  run.use_recipes = true;
  const Lines lines = run_all(run);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "      a.png: its recipe, a.png.recipe.ron");
  EXPECT_TRUE(lines[1].starts_with("ok    a.png → a.png  4×4, ")) << lines[1];
  EXPECT_TRUE(lines[3].starts_with("ok    b.png → b.png  8×8, ")) << lines[3];
}

}  // namespace
}  // namespace vantolin::ui
