// Tests of the single-image export commands on a headless App with scripted save-dialog answers.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/number_text.h"
#include "vantolin-core/image/io/png_reader.h"
#include "vantolin-core/image/io/tga.h"
#include "vantolin-ui/app/lib.h"
#include "vantolin-ui/commands/images/image_commands.h"
#include "vantolin-ui/commands/registry/queue.h"
#include "vantolin-ui/dialog_routing.h"
#include "vantolin-ui/shell/workspaces.h"
#include "vantolin-ui/tests/fake_host.h"
#include "vantolin-ui/tests/image_fixtures.h"

namespace vantolin::ui {
namespace {

using testing::gradient;
using testing::indexed_png;
using testing::png_file;

// Commands are queued by name as a script would do it, and run() turns the frames until the answer
// comes. Files live in the fake host, and the scripted paths stand for what the user picks in a
// dialog.
class ExportCommandsTest : public ::testing::Test {
 protected:
  void import(const std::string& path, std::vector<std::uint8_t> bytes) {
    host.fs.files[path] = std::move(bytes);
    queue_command_json(app, host, "image.import", {{"path", path}});
    // An import is finished by the time it has been queued, so no frame is run here. The taken
    // results serve only to explain a failure.
    const auto results = take_finished_commands(app);
    // An ASSERT in a helper leaves the helper and not the test, so the calling test would go on
    // with no image.
    ASSERT_FALSE(app.images.entries.empty()) << (results.empty() ? "" : results.back().output.text);
    app.images.selection = app.images.entries.back().id;
  }
  // Runs the command over frames, the dialog answers routed as the shell routes them.
  CommandOutput run(std::string_view name, const CommandArgs& args = nlohmann::json::object()) {
    // Results are matched by this id. Those of other commands are taken from the app in the same
    // sweep and dropped.
    const std::uint64_t id = queue_command_json(app, host, name, args);
    for (int frame = 1; frame < 200; ++frame) {
      // Looked at before the frame is updated, so a command that finished when it was queued is
      // answered without one.
      for (const CommandResult& result : take_finished_commands(app))
        if (result.id == id) return result.output;
      // Time is scripted: each frame is 0.1 seconds on, and after 199 frames the command is
      // reported as never answered.
      update_app_state(app, host, FrameInput{.now = frame * 0.1});
      for (DialogReply& reply : host.take_replies()) {
        // The user picks the scripted path in the dialog the command asked for.
        if (auto* picked = std::get_if<dialog::SavePicked>(&reply); picked && save_path) picked->path = *save_path;
        // Without a scripted folder the reply goes on as the host made it, which the app takes as
        // a cancelled dialog.
        if (auto* picked = std::get_if<dialog::FolderPicked>(&reply); picked && folder) picked->path = *folder;
        route_dialog_reply(app, host, std::move(reply));
      }
    }
    ADD_FAILURE() << name << " never answered";
    return {};
  }
  // The path stays for later runs in the same test until another one is set.
  void answer_save(const std::string& path) { save_path = path; }
  bool logged(std::string_view text) const {
    for (const auto& entry : app.log.entries())
      if (entry.text.find(text) != std::string::npos) return true;
    return false;
  }

  // Starts the app without its worker threads, so a test does not depend on their timing.
  App app{start_with_workspaces(AppStart{.spawn_workers = false})};
  testing::FakeHost host;
  std::optional<std::filesystem::path> save_path;  // none: the dialog is cancelled
  std::optional<std::filesystem::path> folder;
};

TEST_F(ExportCommandsTest, SaveOfAnUnchangedPngWritesItsBytes) {
  const std::vector<std::uint8_t> source = *png_file(24, 16);
  import("/in/a.png", source);
  answer_save("/out/a.png");
  const CommandOutput out = run("export.save");
  ASSERT_TRUE(out.ok) << out.text;
  const std::string size = core::format_byte_size(source.size());
  // The command's answer is shorter than the line in the log, which adds that nothing was changed.
  // Both are checked.
  EXPECT_EQ(out.text, "Saved /out/a.png — the file as it is, " + size + ".");
  // An untouched PNG is written byte for byte and not encoded again, so it can lose nothing.
  EXPECT_EQ(host.fs.files.at("/out/a.png"), source);
  EXPECT_TRUE(logged("Saved /out/a.png — the file as it is — nothing was changed, " + size + "."));
  ASSERT_EQ(host.requests.size(), 1u);
  EXPECT_EQ(std::get<dialog::SaveImage>(host.requests[0]).format, core::ImageFormat::Png);
}

TEST_F(ExportCommandsTest, CancelledDialogWritesNothing) {
  import("/in/a.png", *png_file(8, 8));
  // Counted after the import, so the source file is already included and any new file would raise
  // the number.
  const std::size_t files = host.fs.files.size();
  const CommandOutput out = run("export.png");
  // Cancelling is the user's choice and not a failure, so the command still succeeds.
  EXPECT_TRUE(out.ok);
  EXPECT_EQ(out.text, "Save cancelled.");
  EXPECT_EQ(host.fs.files.size(), files);
}

TEST_F(ExportCommandsTest, PngOfATgaIsEncodedWithTheSamePixels) {
  const std::vector<std::uint8_t> pixels = gradient(20, 12);
  import("/in/t.tga", core::encode_tga(pixels, 20, 12, false).value());
  answer_save("/out/t.png");
  const CommandOutput out = run("export.png");
  ASSERT_TRUE(out.ok) << out.text;
  EXPECT_EQ(out.text, "Saved /out/t.png.");
  const auto png = core::decode_png(host.fs.files.at("/out/t.png"));
  ASSERT_TRUE(png.ok());
  // Compares with the gradient the TGA was made from, so both reading the TGA and writing the PNG
  // have to keep each pixel.
  EXPECT_EQ(png->rgba, pixels);
}

TEST_F(ExportCommandsTest, SaveOfAChangedImageNamesTheEncoding) {
  import("/in/a.png", *png_file(32, 32));
  // Four colours make the image differ from its file, so the save can no longer copy the source
  // bytes.
  ASSERT_TRUE(run("palette.set", {{"size", 4}}).ok);
  run("app.wait");
  answer_save("/out/a.png");
  const CommandOutput out = run("export.save");
  ASSERT_TRUE(out.ok) << out.text;
  ASSERT_TRUE(host.fs.files.contains("/out/a.png"));
  const std::uint64_t size = host.fs.files.at("/out/a.png").size();
  // rfind with position 0 can match only at the start, so this asks whether the text begins with
  // these words.
  EXPECT_EQ(out.text.rfind("Saved /out/a.png — ", 0), 0u);
  EXPECT_EQ(out.text.find("the file as it is"), std::string::npos) << out.text;
  EXPECT_TRUE(out.text.ends_with(", " + core::format_byte_size(size) + ".")) << out.text;
  const auto png = core::decode_png(host.fs.files.at("/out/a.png"));
  ASSERT_TRUE(png.ok());
  // The palette has to be in the written file itself, which shows that the changed image was saved
  // and not the source.
  EXPECT_TRUE(png->palette.has_value());
}

TEST_F(ExportCommandsTest, ZorbOfAPhotoIsNotWritableAsksNoDialogAndFails) {
  import("/in/p.png", *png_file(512, 512));
  const CommandOutput out = run("export.zorb");
  EXPECT_FALSE(out.ok);
  EXPECT_EQ(out.text.rfind("export.zorb: Not writable as ZORB:\n  - ", 0), 0u) << out.text;
  // Whether the format can hold the image is settled before a path is asked for, so the user picks
  // no file for nothing.
  EXPECT_TRUE(host.requests.empty());
}

// A script gets no question before a file is replaced: the file the image was opened from is refused,
// however its path is spelt, and kept as it was.
TEST_F(ExportCommandsTest, SaveNeverWritesOverTheImagesOwnSource) {
  const std::vector<std::uint8_t> source = *png_file(32, 32);
  import("/in/a.png", source);
  ASSERT_TRUE(run("palette.set", {{"size", 4}}).ok);
  run("app.wait");
  // Three spellings of one file. Comparing the text of the paths would catch only the first, so
  // they have to be reduced to the same form.
  for (const char* path : {"/in/a.png", "/in/../in/a.png", "/in//a.png"}) {
    answer_save(path);
    const CommandOutput out = run("export.save");
    EXPECT_FALSE(out.ok) << path;
    EXPECT_EQ(out.text, "export.save: could not write " + std::string(path) + ": that is the image this was made from");
    EXPECT_EQ(host.fs.files.at("/in/a.png"), source) << path;
  }
  // Beside it is fine.
  answer_save("/in/a-small.png");
  EXPECT_TRUE(run("export.save").ok);
  EXPECT_TRUE(host.fs.files.contains("/in/a-small.png"));
}

TEST_F(ExportCommandsTest, SentSheetDataGoesBesideButNeverOverTheImage) {
  const std::vector<std::uint8_t> source = *png_file(16, 16);
  import("/in/atlas.png", source);
  // Set by hand as the state after a sheet was sent: it names the image by id and records its
  // 16×16 size. Saving that image then also writes the data, under the same stem with .json.
  app.images.sent_sheet = SentSheet{{}, app.images.entries.at(0).id, 16, 16};
  answer_save("/out/atlas.png");
  ASSERT_EQ(run("export.save").text.rfind("Saved /out/atlas.png", 0), 0u);
  ASSERT_TRUE(host.fs.files.contains("/out/atlas.json"));
  const std::vector<std::uint8_t>& json = host.fs.files.at("/out/atlas.json");
  // The data has to name the picture file it was saved beside.
  EXPECT_NE(std::string(json.begin(), json.end()).find("atlas.png"), std::string::npos);

  // Here the picture itself takes the .json name, so the data would land on the same path and
  // destroy it. The picture wins, and the log says why the data is absent.
  answer_save("/out/sheet.json");
  const CommandOutput out = run("export.save");
  ASSERT_TRUE(out.ok) << out.text;
  EXPECT_EQ(host.fs.files.at("/out/sheet.json"), source) << "the picture is kept";
  EXPECT_TRUE(logged("The sheet's data was not written: /out/sheet.json is the image just saved."));
}

TEST_F(ExportCommandsTest, TakeEncodeResultLeavesPendingAndUnknownRequests) {
  // An empty value means asked for but not answered yet. Taking it must give nothing and leave the
  // entry, or the answer would have no place to arrive. Request 6 was never made.
  app.images.encode_requests[5] = std::nullopt;
  EXPECT_FALSE(take_encode_result(app.images, 5));
  EXPECT_FALSE(take_encode_result(app.images, 6));
  EXPECT_TRUE(app.images.encode_requests.contains(5));
  app.images.encode_requests[5] = EncodedAnswer{1, 5, false, EncodedFile{}};
  // A finished answer is handed out once, and its entry goes with it.
  EXPECT_TRUE(take_encode_result(app.images, 5));
  EXPECT_FALSE(app.images.encode_requests.contains(5));
}

TEST_F(ExportCommandsTest, AllWritesEveryImageIntoTheFolder) {
  EXPECT_EQ(run("export.all").text, "Nothing is loaded.");
  import("/in/a.png", *png_file(8, 8));
  import("/in/b.png", *png_file(6, 4));
  // No folder is scripted yet, so the dialog counts as cancelled.
  EXPECT_EQ(run("export.all").text, "Export cancelled — nothing was written.");
  folder = "/out";
  const CommandOutput out = run("export.all", {{"format", "png"}});
  ASSERT_TRUE(out.ok) << out.text;
  EXPECT_EQ(out.text, "2 written into /out.");
  for (const char* name : {"/out/a.png", "/out/b.png"}) {
    ASSERT_TRUE(host.fs.files.contains(name)) << name;
    EXPECT_TRUE(core::decode_png(host.fs.files.at(name)).ok()) << name;
  }
  // Puts the app in the state of an export that has begun, so the second command must be refused
  // instead of sharing it.
  app.images.export_state = ExportRequested{};
  const CommandOutput busy = run("export.all");
  EXPECT_FALSE(busy.ok);
  EXPECT_EQ(busy.text, "export.all: an export is already under way");
}

// A file that cannot be written is counted and its reason given, beside the ones that were.
TEST_F(ExportCommandsTest, AllSaysWhyEachFailedFileFailed) {
  import("/in/a.png", *png_file(8, 8));
  import("/in/b.png", *png_file(6, 4));
  import("/in/c.png", *png_file(4, 4));
  host.fs.dirs.insert("/out/b.png");  // a folder where the file would go
  host.fs.dirs.insert("/out/c.png");
  folder = "/out";
  const CommandOutput out = run("export.all", {{"format", "png"}});
  EXPECT_FALSE(out.ok);
  // The failure of b.png does not stop the export: c.png is still tried, and each failed file gets
  // its own line with the reason.
  EXPECT_EQ(out.text, "export.all: 1 written into /out, 2 failed.\n  b.png: Is a directory\n  c.png: Is a directory");
  EXPECT_TRUE(host.fs.files.contains("/out/a.png"));
}

// Less written than asked fails the command, with the counts and the reasons; a skip beside written
// files is the designed outcome of a format that cannot carry an image, and is named.
TEST_F(ExportCommandsTest, AllFailsWhenItWritesLessThanAsked) {
  import("/in/p.png", *png_file(512, 512));
  // A plain file stands where the folder should be. The write below it fails, and its single byte
  // has to survive.
  host.fs.files["/out/plain"] = {7};
  folder = "/out/plain";
  CommandOutput out = run("export.all", {{"format", "png"}});
  EXPECT_FALSE(out.ok);
  EXPECT_EQ(out.text, "export.all: 0 written into /out/plain, 1 failed.\n  p.png: Not a directory");
  EXPECT_EQ(host.fs.files.at("/out/plain"), std::vector<std::uint8_t>{7});

  // Nothing the format can carry: no folder is asked for, and the reason is given.
  folder = "/out";
  // Dialogs asked for so far, to show that the next command adds none.
  const std::size_t dialogs = host.requests.size();
  out = run("export.all", {{"format", "zorb"}});
  EXPECT_FALSE(out.ok);
  EXPECT_EQ(out.text.rfind("export.all: Nothing was written — 1 skipped.\n  p.png: not as ZORB: ", 0), 0u) << out.text;
  EXPECT_EQ(host.requests.size(), dialogs);

  import("/in/i.png", *indexed_png(64, 64, 16));
  out = run("export.all", {{"format", "zorb"}});
  EXPECT_TRUE(out.ok) << out.text;
  // The photo is skipped again, but now one file is written, so the command succeeds and names the
  // skip in its counts.
  EXPECT_EQ(out.text, "1 written into /out, 1 skipped.");
}

TEST_F(ExportCommandsTest, ZorbCheckReportsTheSizeOrTheReasons) {
  const std::vector<std::uint8_t> indexed = *indexed_png(64, 64, 16);
  import("/in/i.png", indexed);
  CommandOutput out = run("zorb.check");
  ASSERT_TRUE(out.ok) << out.text;
  const std::string head = "ZORB ready — ";
  ASSERT_EQ(out.text.rfind(head, 0), 0u) << out.text;
  const std::size_t line = out.text.find('\n');
  ASSERT_NE(line, std::string::npos) << out.text;
  // The image is unchanged, so as a PNG it would be its own source file, and the size given is
  // that of the imported bytes.
  EXPECT_EQ(out.text.substr(line + 1),
            "The same image as PNG (the output format): " + core::format_byte_size(indexed.size()) + ".");
  EXPECT_TRUE(host.requests.empty()) << "a check asks no dialog";

  import("/in/p.png", *png_file(512, 512));
  out = run("zorb.check");
  // Not ready is a valid answer to a check, so the command succeeds, while export.zorb fails on
  // the same kind of image.
  ASSERT_TRUE(out.ok) << out.text;
  EXPECT_EQ(out.text.rfind("ZORB not ready:\n  - ", 0), 0u) << out.text;
}

}  // namespace
}  // namespace vantolin::ui
