// Saving the open scene as a new bundle: the folder questions, the byte-identical untouched save,
// textures re-made from Images, refusals that write nothing, and the wait for Images.
#include "vantolin-ui/scenes/save.h"

#include <gtest/gtest.h>

#include <fstream>

#include "vantolin-core/image/encode/codecless_decoder.h"
#include "vantolin-core/image/io/png_writer.h"
#include "vantolin-core/tests/interop_tools.h"
#include "vantolin-ui/app/lib.h"
#include "vantolin-ui/images/open_image.h"
#include "vantolin-ui/images/settings_groups.h"
#include "vantolin-ui/scenes/busy.h"
#include "vantolin-ui/scenes/diffuse.h"
#include "vantolin-ui/scenes/open.h"
#include "vantolin-ui/tests/image_fixtures.h"
#include "vantolin-ui/tests/scene_fixtures.h"
#include "vantolin-ui/tests/tiny_scene_test.h"

namespace vantolin::ui {
namespace {

// Saves the small scene opened from /b/tiny through a host that keeps its files in a map, and
// compares folders before and after. A save is started either as a command, which returns its
// answer, or through a chosen folder, which may lead to a question that needs a reply. Both ways
// work on the same scenes, images and log, so a test sees the effect in the host's files, its
// requests and the log lines. For the folder way a pending dialog has to exist before the choice
// is passed on, and a confirmation must be pending before it is answered. The closing tests fit
// pixels to ZORB without a scene.
class SceneSaveTest : public testing::TinySceneTest {
 protected:
  // Paths are returned relative to the folder, so two folders can be compared with ==:
  // "/b/tiny/tex.zorb" under "/b/tiny" loses 8 characters and becomes "tex.zorb". The added slash
  // keeps "/out/copy2" from counting as part of "/out/copy", and it means the folder must be
  // passed without a trailing slash. A folder with no files gives an empty map.
  std::map<std::string, Bytes> files_under(const std::string& folder) const {
    std::map<std::string, Bytes> out;
    for (const auto& [path, bytes] : host.fs.files)
      if (path.starts_with(folder + "/")) out[path.substr(folder.size() + 1)] = bytes;
    return out;
  }
  const core::ImageCodecs& codecs() const { return core::codecless_codecs(); }
  // The command asks no question. Its outcome comes back in the result, whereas the folder way
  // reports through the log.
  core::Result<SceneSaveAnswer> save_command(const std::string& target) {
    return scene_save_command(app.scenes, host, target, app.images, codecs(), app.log);
  }
  // The folder picker answered with `folder`; the confirmation asked, if any.
  std::optional<dialog::Confirm> choose_folder(const std::string& folder) {
    // Puts the scene into the state of waiting for a folder, since the reply below is given with
    // the id of that pending dialog.
    save_scene_as_dialog_for_test();
    // Counted before the reply, because a higher count afterwards is the sign that a question was
    // asked.
    const std::size_t asked = host.requests.size();
    const auto* pending = std::get_if<scene_dialog::ChooseSaveFolder>(&app.scenes.pending_dialog);
    // EXPECT is used since ASSERT returns without a value and would not compile in a function that
    // returns one. The next call therefore copes with a null pointer by passing id 0.
    EXPECT_TRUE(pending);
    confirm_overwrite_original(app.scenes, pending ? pending->id : 0, std::filesystem::path(folder), host, app.images,
                               codecs(), app.log);
    // No new request can mean that the save went through at once or that it failed. The caller has
    // to look at the files or the log to tell which.
    if (host.requests.size() == asked) return std::nullopt;
    const auto* confirm = std::get_if<dialog::Confirm>(&host.requests.back());
    return confirm ? std::optional(*confirm) : std::nullopt;
  }
  void save_scene_as_dialog_for_test() {
    // The counter is raised first, so two dialogs opened in one test do not share an id.
    const std::uint64_t id = ++app.scenes.next_request_id;
    app.scenes.pending_dialog = scene_dialog::ChooseSaveFolder{id};
  }
  void answer_confirm(bool yes) {
    const auto* asked = std::get_if<scene_dialog::ConfirmOverwrite>(&app.scenes.pending_dialog);
    // A failed assertion leaves this helper but not the test that called it, so the checks after
    // the call still run.
    ASSERT_TRUE(asked);
    on_scene_confirm_reply(app.scenes, asked->id, yes, host, app.images, codecs(), app.log);
  }
};

TEST_F(SceneSaveTest, AnUntouchedBundleSavesByteIdenticalIntoANewFolder) {
  ASSERT_TRUE(app.scenes.scene);
  const auto answer = save_command("/out/copy");
  ASSERT_TRUE(answer) << answer.error();
  EXPECT_FALSE(answer->deferred);
  // The two lines agree on the total: 2 files written anew plus 1 copied make the 3 files saved.
  EXPECT_EQ(answer->lines, (std::vector<std::string>{
                               "Saved 3 file(s) to /out/copy",
                               "2/2 rewritten file(s) byte-identical to the source; 1 copied verbatim",
                           }));
  // Names and bytes are both compared, so a missing, extra or altered file would show.
  EXPECT_EQ(files_under("/out/copy"), files_under("/b/tiny"));
  EXPECT_FALSE(has_unsaved_changes(*app.scenes.scene));
}

TEST_F(SceneSaveTest, TheCommandRefusesTheOriginalAFilledFolderAndAFilePathWritingNothing) {
  testing::put_file(host, "/full/a.txt", testing::text_bytes("a"));
  testing::put_file(host, "/plain.txt", testing::text_bytes("p"));
  // A copy of the whole file system, not just of the targets, so that a write to any other place
  // is noticed too.
  const auto before = host.fs.files;
  struct Case {
    std::string target, error;
  };
  // The first two cases name the same directory, once with "/./" and a trailing slash. Comparing
  // the path texts alone would let the second one through. The count of 1 for /full is the single
  // file put there above.
  for (const Case& c : {
           Case{"/b/tiny",
                "that is the directory the scene was opened from \xE2\x80\x94 scene.save never overwrites; "
                "Save Scene As\xE2\x80\xA6 in the app does, after asking"},
           Case{"/b/./tiny/",
                "that is the directory the scene was opened from \xE2\x80\x94 scene.save never "
                "overwrites; Save Scene As\xE2\x80\xA6 in the app does, after asking"},
           Case{"/full",
                "/full already holds 1 file(s) \xE2\x80\x94 scene.save writes only into a new or empty "
                "directory"},
           Case{"/plain.txt", "Not a directory"},
       }) {
    const auto answer = save_command(c.target);
    ASSERT_FALSE(answer) << c.target;
    EXPECT_EQ(answer.error(), c.error) << c.target;
  }
  // Compared once after the loop, which covers the four refusals together.
  EXPECT_EQ(host.fs.files, before);
}

TEST_F(SceneSaveTest, TheFolderPickerAsksBeforeReplacingAndSavesAtOnceIntoAnEmptyOne) {
  // The two-digit names sort in number order. Of the 12 files the question lists ten, f00 to f09,
  // and counts the other 2.
  for (int i = 0; i < 12; ++i)
    testing::put_file(host, "/full/f" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".txt",
                      testing::text_bytes("x"));
  const std::optional<dialog::Confirm> full = choose_folder("/full");
  ASSERT_TRUE(full);
  EXPECT_EQ(full->title, "Overwrite files?");
  // The message names just the last part of the path, and the list of files goes into the detail.
  EXPECT_EQ(full->message, "Write into full?");
  EXPECT_EQ(full->confirm_label, "Write Here");
  EXPECT_TRUE(full->detail.starts_with("12 file(s) already here may be replaced:\nf00.txt\nf01.txt\n"));
  EXPECT_TRUE(full->detail.ends_with("\nf09.txt\n... and 2 more")) << full->detail;
  answer_confirm(false);
  // The folder held no scene.json before, so its absence shows that answering no wrote nothing
  // there.
  EXPECT_FALSE(host.fs.files.count("/full/scene.json"));

  // The trailing slash must not hide that this is the original folder, which gets its own question
  // in place of the file list.
  const std::optional<dialog::Confirm> original = choose_folder("/b/tiny/");
  ASSERT_TRUE(original);
  EXPECT_EQ(original->message, "Overwrite the original scene?");
  EXPECT_EQ(original->detail,
            "This is the directory the scene was opened from. Saving here replaces the original files.");
  EXPECT_EQ(original->confirm_label, "Overwrite Original");
  // Emptied so that the first line taken below belongs to this save and not to an earlier step.
  app.log.clear();
  answer_confirm(true);
  // The path is reported as it was chosen, trailing slash included.
  EXPECT_EQ(take_log().front(), "Saved 3 file(s) to /b/tiny/ (over the original)");

  EXPECT_FALSE(choose_folder("/fresh/place"));  // nothing to replace: no question
  // These files were written during choose_folder itself, without any reply.
  EXPECT_EQ(files_under("/fresh/place"), files_under("/b/tiny"));
}

TEST_F(SceneSaveTest, AFolderThatCannotBeListedIsNotTakenForEmpty) {
  testing::put_file(host, "/plain.txt", testing::text_bytes("p"));
  const auto before = host.fs.files;
  // A missing question would also fit a save into an empty folder, so the log line and the
  // unchanged files are needed to show that this was a failure.
  EXPECT_FALSE(choose_folder("/plain.txt"));
  EXPECT_EQ(take_log(), (std::vector<std::string>{"Save failed: Not a directory"}));
  EXPECT_EQ(host.fs.files, before);
}

TEST_F(SceneSaveTest, AWriteFailingMidwayOverTheOriginalLeavesItsFilesAsTheyWere) {
  OpenScene& scene = *app.scenes.scene;
  // Gives the scene something unsaved, so the last check can show that a failed save does not
  // clear the mark.
  scene.unsaved_material_edits = true;
  const auto before = files_under("/b/tiny");
  // The failing write is set relative to the writes already counted, so writes made during set-up
  // do not shift it. The offset of 2 lets the save begin before it fails.
  host.fs.fail_at_write = host.fs.writes + 2;
  // Calling save_scene directly goes past the question about overwriting the original.
  save_scene(app.scenes, host, "/b/tiny", true, app.images, codecs(), app.log);
  const std::vector<std::string> log = take_log();
  ASSERT_EQ(log.size(), 1u) << ::testing::PrintToString(log);
  EXPECT_TRUE(log[0].starts_with("Save failed: could not write ")) << log[0];
  EXPECT_TRUE(log[0].ends_with(": No space left on device")) << log[0];
  // The map holds whatever lies under the folder, so a leftover temporary file there would fail
  // this as surely as a half-replaced original.
  EXPECT_EQ(files_under("/b/tiny"), before);
  EXPECT_TRUE(has_unsaved_changes(scene));
}

TEST_F(SceneSaveTest, AFileNamedOutsideTheBundleIsNeitherReadNorWritten) {
  // The file really exists, so it is not skipped merely because there is nothing to read.
  testing::put_file(host, "/b/escape.txt", testing::text_bytes("outside"));
  OpenScene& scene = *app.scenes.scene;
  // Taken from /b/tiny this name leads to /b/escape.txt, and written below /out/x it would land at
  // /out/escape.txt. The save leaves the entry out and still succeeds.
  scene.files.push_back("../escape.txt");
  const auto answer = save_command("/out/x");
  ASSERT_TRUE(answer) << answer.error();
  EXPECT_FALSE(host.fs.files.count("/out/escape.txt"));
  EXPECT_EQ(files_under("/out/x"), files_under("/b/tiny"));
}

TEST_F(SceneSaveTest, PaintedPixelsDeferTheSaveUntilTheyAreHandedOver) {
  OpenScene& scene = *app.scenes.scene;
  // A texture in this set has painted pixels that Images has not received yet, and that alone is
  // enough to hold the save back.
  scene.painted_textures.insert("tex");
  const auto answer = save_command("/out/later");
  ASSERT_TRUE(answer);
  // A deferred save is a success with no lines. The scene counts as busy until the save has run,
  // and nothing is written meanwhile.
  EXPECT_TRUE(answer->deferred);
  EXPECT_TRUE(answer->lines.empty());
  EXPECT_TRUE(scenes_busy(app.scenes));
  EXPECT_TRUE(files_under("/out/later").empty());
  // Emptying the set stands for the hand-over to Images.
  scene.painted_textures.clear();
  // This call finds the waiting save and finishes it, after which no dialog is pending any more.
  scene_texture_chooser(app.scenes, host, app.images, codecs(), app.log);
  EXPECT_EQ(files_under("/out/later"), files_under("/b/tiny"));
  EXPECT_TRUE(std::holds_alternative<std::monostate>(app.scenes.pending_dialog));
}

TEST_F(SceneSaveTest, TexturesReMadeInImagesAreWrittenAsZorbAsImagesMadeThemUnlessTheirOutputIsAnother) {
  namespace t = core::testing;
  // A missing ImageMagick fails the test with a hint and does not skip it, so the pixel comparison
  // cannot drop out unnoticed.
  ASSERT_TRUE(t::have_tool("compare")) << "ImageMagick comes from scripts/install-deps.sh";
  const std::string group = scene_group_key(*app.scenes.scene);
  // A copy of the settings is changed and handed back through set_group_settings, so the group
  // gets the change in one call.
  core::Settings settings = app.images.groups.at(group).settings;
  settings.palette.enabled = true;
  // Two colours without dithering are meant to give pixels that differ from the source. The last
  // check of the test relies on that.
  settings.palette.size = 2;
  settings.dither.method = core::DitherMethod::None;
  set_group_settings(app.images, group, settings);
  // The new settings take effect while frames run. The assertions that follow make sure that a
  // result exists and that its job is no longer busy.
  frames(5);
  ASSERT_TRUE(scene_textures_remade(app.scenes, app.images));
  ImageEntry* tex = find_image(app.images, *app.scenes.texture_links[0].image);
  ASSERT_TRUE(tex && tex->result && !tex->job.busy);
  // A reference into the stored result, so changing the format here is what the next save sees.
  // The pixels stay the same in both halves of the test.
  auto& preview = std::get<ImagePreview>(*tex->result);
  ASSERT_EQ(preview.format, core::ImageFormat::Zorb);

  preview.format = core::ImageFormat::Png;
  const auto kept = save_command("/out/png");
  ASSERT_TRUE(kept) << kept.error();
  EXPECT_EQ(
      kept->lines.front(),
      "tex.zorb kept as it was \xE2\x80\x94 a bundle's textures are ZORB, and its output format is PNG; set it to "
      "Same as source or ZORB in Images");
  // With PNG as output the re-made pixels are ignored entirely: the folder matches the original
  // byte for byte, and the first line says why.
  EXPECT_EQ(files_under("/out/png"), files_under("/b/tiny"));

  // Back to ZORB, and the same result is now written in place of the bundle's own texture.
  preview.format = core::ImageFormat::Zorb;
  const auto remade = save_command("/out/zorb");
  ASSERT_TRUE(remade) << remade.error();
  EXPECT_TRUE(remade->lines.front().starts_with("tex.zorb from Images: 0.0 KB \xE2\x86\x92 ")) << remade->lines.front();
  const auto saved = zorb::decode_zorb(host.fs.files.at("/out/zorb/tex.zorb"));
  ASSERT_TRUE(saved);
  const PreviewFacts facts = preview_facts(*tex->result);
  ASSERT_EQ(saved->width, facts.width);
  const auto dir = t::scratch_dir("scene-save-remade");
  // Both sides go through the same PNG writer, so a difference can come only from the pixels.
  t::write_file(dir / "images.png", core::encodeRgba8(*facts.pixels, facts.width, facts.height, 6).value());
  t::write_file(dir / "saved.png", core::encodeRgba8(saved->to_rgba(), saved->width, saved->height, 6).value());
  const auto out = dir / "ae.txt";
  // ImageMagick's compare prints its metric to the error stream, hence the redirect into a file,
  // and "null:" throws the difference picture away. The AE metric counts the pixels that differ.
  t::run("compare -metric AE '" + (dir / "images.png").string() + "' '" + (dir / "saved.png").string() +
         "' null: 2> '" + out.string() + "'");
  std::string ae;
  // Reads the first word. If the file could not be opened the string stays empty, which fails the
  // comparison with "0".
  std::ifstream(out) >> ae;
  EXPECT_EQ(ae, "0");
  // Without this check the test would also pass if the settings had changed nothing and the
  // original pixels had been saved again.
  EXPECT_NE(saved->to_rgba(), zorb::decode_zorb(host.fs.files.at("/b/tiny/tex.zorb"))->to_rgba());
}

TEST(SceneZorbFit, SidesAboveTheLimitAreScaledSoTheLongerIs256) {
  struct Case {
    std::uint32_t w, h, fw, fh;
  };
  // The longer side becomes 256 and the other follows in proportion: 299 × 256 / 300 is about
  // 255.1 and gives 255. Thin images keep at least one texel, as 10 × 256 / 3000 is about 0.85 and
  // gives 1. A side of exactly 256 is left alone, and 200 × 100 is not enlarged.
  for (const Case& c : {Case{1000, 500, 256, 128}, Case{256, 256, 256, 256}, Case{10, 3000, 1, 256},
                        Case{300, 299, 256, 255}, Case{1000, 2, 256, 1}, Case{200, 100, 200, 100}}) {
    EXPECT_EQ(zorb_fit_size(c.w, c.h), (std::pair{c.fw, c.fh})) << c.w << "x" << c.h;
  }
}

TEST(SceneZorbFit, AWideImageIsFittedToA256By128ZorbWithItsDescription) {
  const std::vector<std::uint8_t> pixels = testing::gradient(1000, 500);
  const auto fitted = fit_texture_to_zorb(pixels, 1000, 500, "wide.png", core::codecless_codecs());
  ASSERT_TRUE(fitted) << fitted.error();
  const auto image = zorb::decode_zorb(fitted->bytes);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width, 256u);
  EXPECT_EQ(image->height, 128u);
  // The literal is split after the multiplication sign because a hex escape takes in any hex
  // digits that follow it, so "500" or "256" would otherwise become part of the escape.
  EXPECT_EQ(fitted->description,
            "wide.png fitted to ZORB: 1000\xC3\x97"
            "500 \xE2\x86\x92 256\xC3\x97"
            "128, up to 256 colours, on/off alpha");
  const auto small = fit_texture_to_zorb(testing::gradient(4, 2), 4, 2, "s", core::codecless_codecs());
  ASSERT_TRUE(small);
  // When nothing had to be scaled, the description gives one size and no arrow.
  EXPECT_EQ(small->description,
            "s fitted to ZORB: 4\xC3\x97"
            "2, up to 256 colours, on/off alpha");
}

}  // namespace
}  // namespace vantolin::ui
