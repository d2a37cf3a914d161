// Tests of batch.run and the recipe commands through the command queue: one file per poll with
// its lines logged, the refusals, and recipes written beside a file, as its folder's and read back.
#include "vantolin-ui/commands/shell/batch_recipe_commands.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vantolin-ui/app/lib.h"
#include "vantolin-ui/app/open_paths.h"
#include "vantolin-ui/commands/registry/queue.h"
#include "vantolin-ui/shell/workspaces.h"
#include "vantolin-ui/tests/fake_host.h"
#include "vantolin-ui/tests/image_fixtures.h"

namespace vantolin::ui {
namespace {

// Commands run through the application's own queue against a memory host, with no worker threads.
// call() queues a command and gives it its first poll, and poll() gives one more and collects the
// answers. Answers stay in the queue until taken, so a test must take earlier ones before it calls
// reply().
class BatchRecipeCommandsTest : public ::testing::Test {
 protected:
  // A failed ASSERT leaves only this helper, not the test that called it, so the test runs on with
  // the file missing.
  void put(const std::string& path, const Bytes& bytes) { ASSERT_TRUE(host.write_file(path, bytes).ok()); }
  void put(const std::string& path, std::string_view text) { put(path, Bytes(text.begin(), text.end())); }
  std::uint64_t call(std::string_view name, const CommandArgs& args) {
    return queue_command_json(app, host, name, args);
  }
  // The answer of a call that finishes at once: its text, or "FAILED " and the message after the
  // command's name.
  std::string reply(std::string_view name, const CommandArgs& args = nlohmann::json::object()) {
    call(name, args);
    auto results = take_finished_commands(app);
    // A command that needs a second poll has no answer yet and fails here. A batch over two or
    // more files must therefore use call() and poll() instead.
    EXPECT_EQ(results.size(), 1u) << name;
    if (results.empty()) return "NO ANSWER";
    const CommandOutput& out = results[0].output;
    if (out.ok) return out.text;
    const std::string lead = std::string(name) + ": ";
    // A failure is expected to open with its command's name: "batch.run: No such file" becomes
    // "FAILED No such file". A message without that lead is marked "(no name)", so exact
    // comparisons catch it.
    return "FAILED " + (out.text.starts_with(lead) ? out.text.substr(lead.size()) : "(no name) " + out.text);
  }
  std::vector<CommandResult> poll() {
    run_command_queue(app, host);
    return take_finished_commands(app);
  }
  std::vector<std::string> logged_since(std::size_t from) const {
    std::vector<std::string> out;
    for (std::size_t i = from; i < app.log.size(); ++i) out.push_back(app.log.entries()[i].text);
    return out;
  }
  std::string file(const std::string& path) {
    auto bytes = host.read_file(path);
    return bytes ? std::string(bytes->begin(), bytes->end()) : "MISSING";
  }
  std::vector<std::string> files_under(const std::string& folder) const {
    std::vector<std::string> out;
    for (const auto& [path, bytes] : host.fs.files)
      if (path.starts_with(folder + "/")) out.push_back(path);
    return out;
  }

  App app{start_with_workspaces(AppStart{.spawn_workers = false})};
  testing::FakeHost host;
};

TEST_F(BatchRecipeCommandsTest, BatchTakesTheImagesInByteOrderOnePerPoll) {
  const Bytes png = *testing::png_file(8, 8);
  // Two of the five names qualify. A.PNG comes before b.png because capital letters sort lower by
  // byte, c.tif and d have no accepted extension, and e.png is a folder despite its name.
  for (const char* name : {"/art/b.png", "/art/A.PNG", "/art/c.tif", "/art/d", "/art/e.png/inner.png"}) put(name, png);
  const std::size_t log_from = app.log.size();
  call("batch.run", {{"folder", "/art/"}, {"profile", "default"}});
  // The first poll came at once and handled one file.
  EXPECT_TRUE(take_finished_commands(app).empty());
  EXPECT_EQ(logged_since(log_from).size(), 1u);
  // Logged lines are indented by two spaces, while the same line in the final answer starts at the
  // margin.
  EXPECT_EQ(logged_since(log_from)[0].rfind("  ok    A.PNG → ", 0), 0u) << logged_since(log_from)[0];

  const std::vector<CommandResult> second = poll();
  ASSERT_EQ(second.size(), 1u);
  EXPECT_TRUE(second[0].output.ok);
  const std::string& text = second[0].output.text;
  EXPECT_EQ(text.rfind("ok    A.PNG → ", 0), 0u) << text;
  EXPECT_NE(text.find("\nok    b.png → "), std::string::npos) << text;
  EXPECT_NE(text.find("\n\n2 written into /art/optimized"), std::string::npos) << text;
  EXPECT_EQ(files_under("/art/optimized"), (std::vector<std::string>{"/art/optimized/A.png", "/art/optimized/b.png"}));
  EXPECT_EQ(logged_since(log_from).size(), 2u);
}

TEST_F(BatchRecipeCommandsTest, AFolderWithNothingToDoAnswersAfterOnePoll) {
  put("/art/notes.txt", "hello");
  // The image sits one folder down, and a run does not descend into subfolders, so /art counts as
  // having nothing to do.
  put("/art/sub/x.png", *testing::png_file(2, 2));
  EXPECT_EQ(reply("batch.run", {{"folder", "/art"}, {"profile", "mask"}, {"recipes", false}}),
            "No .png, .tga, .jpg, .webp, .zorb or .glb files in /art.\n\n0 written into /art/optimized");
}

TEST_F(BatchRecipeCommandsTest, BatchRefusalsWriteNothing) {
  put("/art/a.png", *testing::png_file(4, 4));
  // The number of files is taken before the refusals and compared at the end, which would reveal a
  // refused run that had already written something.
  const std::size_t files = host.fs.files.size();
  // Three spellings of the source folder are tried, so a plain comparison of the given strings
  // would let two of them through.
  for (const char* out : {"/art", "/art/.", "/art/"}) {
    const std::string answer = reply("batch.run", {{"folder", "/art"}, {"profile", "default"}, {"outDir", out}});
    EXPECT_EQ(answer, std::string("FAILED ") + out +
                          " is the folder being processed: a batch never writes over its sources — choose another "
                          "output folder.");
  }
  EXPECT_EQ(reply("batch.run", {{"folder", "/art"}, {"profile", "nope"}}),
            "FAILED no profile matching \"nope\". Try profile.list.");
  EXPECT_EQ(reply("batch.run", {{"folder", "/missing"}, {"profile", "default"}}), "FAILED No such file or directory");
  EXPECT_EQ(reply("batch.run", {{"folder", "/art"}, {"profile", "default"}, {"format", "source"}}).rfind("FAILED ", 0),
            0u);
  EXPECT_EQ(host.fs.files.size(), files);
}

// A run that wrote less than asked fails, with its lines and counts; a skip beside written files
// is named and the run still succeeds.
TEST_F(BatchRecipeCommandsTest, BatchFailsWhenAFileFailsOrNothingIsWritten) {
  // The three sources are chosen for their outcomes. As PNG, a.png fails on the folder that holds
  // its output name and the other two are written. As ZORB, a.png and b.png are written and p.png
  // is skipped.
  put("/art/a.png", *testing::png_file(4, 4));
  put("/art/b.png", *testing::indexed_png(8, 8, 4));
  put("/art/p.png", *testing::png_file(512, 512));
  ASSERT_TRUE(host.fs.create_dirs("/out/a.png").ok());  // a folder where a's file would go
  // Each poll handles one file; the answer comes after the last.
  auto finish = [&](const CommandArgs& args) {
    call("batch.run", args);
    // Three files need three polls, the first of them made by call(). The limit of ten turns a run
    // that does not finish into a test failure instead of an endless loop.
    for (int i = 0; i < 10; ++i)
      for (CommandResult& result : poll()) return result.output;
    ADD_FAILURE() << "batch.run never answered";
    return CommandOutput{};
  };
  CommandOutput out = finish({{"folder", "/art"}, {"profile", "default"}, {"outDir", "/out"}, {"format", "png"}});
  EXPECT_FALSE(out.ok);
  EXPECT_NE(out.text.find("\n\n2 written, 1 failed into /out"), std::string::npos) << out.text;

  out = finish({{"folder", "/art"}, {"profile", "default"}, {"outDir", "/zorb"}, {"format", "zorb"}});
  EXPECT_TRUE(out.ok) << out.text;
  EXPECT_NE(out.text.find("\n\n2 written, 1 skipped into /zorb"), std::string::npos) << out.text;

  // With these two gone, p.png is the only source and ZORB skips it. Nothing fails, yet zero files
  // written is enough to make the command report failure.
  host.fs.files.erase("/art/a.png");
  host.fs.files.erase("/art/b.png");
  out = finish({{"folder", "/art"}, {"profile", "default"}, {"outDir", "/none"}, {"format", "zorb"}});
  EXPECT_FALSE(out.ok);
  EXPECT_NE(out.text.find("skip  p.png — cannot be written as ZORB: "), std::string::npos) << out.text;
  EXPECT_NE(out.text.find("\n\n0 written, 1 skipped into /none"), std::string::npos) << out.text;
}

TEST_F(BatchRecipeCommandsTest, BatchSeesTheUsersProfilesAndEachFilesRecipe) {
  // Before any frame: the run reads the profiles file itself.
  host.profiles = "[(name: \"Tiny\", settings: (palette: (size: 4.0)))]\n";
  put("/art/a.png", *testing::png_file(8, 8));
  put("/art/b.png", *testing::png_file(8, 8));
  put("/art/b.png.recipe.ron", "(settings: (palette: (size: 8.0)))\n");
  // The profile is stored as "Tiny" and asked for as "tiny", so names match without regard to
  // case. It serves a.png, while b.png uses the recipe beside it.
  call("batch.run", {{"folder", "/art"}, {"profile", "tiny"}, {"outDir", "/out"}, {"recipes", true}});
  const std::vector<CommandResult> results = poll();
  ASSERT_EQ(results.size(), 1u);
  const std::string& text = results[0].output.text;
  EXPECT_NE(text.find("      a.png: no recipe beside it — through “Tiny”"), std::string::npos) << text;
  EXPECT_NE(text.find("      b.png: its recipe, b.png.recipe.ron"), std::string::npos) << text;
}

// Starts with two images opened from files and the first one selected. Opening from a path matters
// because recipes are written beside the source file.
class RecipeCommandsTest : public BatchRecipeCommandsTest {
 protected:
  void SetUp() override {
    put("/art/a.png", *testing::png_file(4, 4));
    put("/art/b.png", *testing::png_file(4, 4));
    open_paths(app, host, std::vector<std::filesystem::path>{"/art/a.png", "/art/b.png"});
    app.images.selection = app.images.entries.front().id;
  }
  // Reads the first entry, a.png, whatever the selection is at the time.
  double size() const { return app.images.entries.front().settings.palette.size; }
};

TEST_F(RecipeCommandsTest, SaveWritesOnlyWhatDiffersAndLoadPutsItBack) {
  ASSERT_EQ(reply("palette.set", {{"size", 8}}).rfind("Palette updated.", 0), 0u);
  // A file argument of nothing but spaces counts as not given, so the selected image is saved. The
  // text checked next holds the name and the changed palette size and no settings left at their
  // defaults.
  EXPECT_EQ(reply("recipe.save", {{"file", "   "}}), "Wrote /art/a.png.recipe.ron.");
  EXPECT_EQ(file("/art/a.png.recipe.ron"),
            "(\n    name: \"a.png\",\n    settings: (\n        palette: (size: 8.0),\n    ),\n)\n");

  // The size is moved away from the saved 8, so finding 8 after the load can only come from the
  // recipe. The load names the file as "A.PNG", which still finds a.png.
  ASSERT_EQ(reply("palette.set", {{"size", 200}}).rfind("Palette updated.", 0), 0u);
  EXPECT_EQ(size(), 200);
  EXPECT_EQ(reply("recipe.load", {{"file", "A.PNG"}}).rfind("a.png: in its recipe, a.png.recipe.ron", 0), 0u);
  EXPECT_EQ(size(), 8);

  EXPECT_EQ(reply("recipe.folder", {{"file", "/art/a.png"}}), "Wrote /art/folder.recipe.ron.");
  EXPECT_NE(file("/art/folder.recipe.ron").find("size: 8.0"), std::string::npos);
}

TEST_F(RecipeCommandsTest, FailuresAreTheRecipeActionsMessages) {
  // b.png is open but has no recipe beside it and no folder recipe above it, while c.png below is
  // not open at all. The two cases have separate messages.
  EXPECT_EQ(reply("recipe.load", {{"file", "b.png"}}),
            "FAILED No recipe beside b.png (b.png.recipe.ron), nor a folder.recipe.ron in its folders.");
  EXPECT_EQ(reply("recipe.save", {{"file", "c.png"}}),
            "FAILED No open file \"c.png\" that a recipe can sit beside (a model, clip or image opened from a file).");
  // The refusal depends on the workspace in front, not on the images, which are still open. Images
  // is put in front again below so that the missing selection is what the last call meets.
  app.workspace = Workspace::Sheets;
  EXPECT_EQ(reply("recipe.folder"),
            "FAILED Recipes are for the models, clips and images opened in Models, Animations and Images (and SDF's).");
  app.workspace = Workspace::Images;
  app.images.selection.reset();
  EXPECT_EQ(reply("recipe.save"), "FAILED No image selected.");
}

}  // namespace
}  // namespace vantolin::ui
