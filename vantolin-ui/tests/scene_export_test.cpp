// Exporting the open scene as a .glb from the Export dialog: the file and its report, the
// textures as the views show them, cancelled and stray answers, and the UV-layout PNG answer.
#include "vantolin-ui/scenes/export.h"

#include <gtest/gtest.h>

#include <set>

#include "vantolin-core/image/io/png_reader.h"
#include "vantolin-core/model/gltf/read/read.h"
#include "vantolin-ui/dialog_routing.h"
#include "vantolin-ui/scenes/scene_dialogs.h"
#include "vantolin-ui/tests/command_rig.h"
#include "vantolin-ui/tests/scene_fixtures.h"

namespace vantolin::ui {
namespace {

// Drives an export from both ends. A test opens the tiny bundle, asks for the dialog, and answers
// with the id that the asking left in the scenes state. It then reads the result back from the
// fake host's files and from the log. The helpers record a failed expectation and go on with a
// plain value, so a test may use their result directly.
class SceneExportTest : public testing::CommandRig {
 protected:
  void open_tiny() {
    testing::put_tiny_bundle(host, "/b/tiny", testing::tiny_manifest("Tiny yard"));
    app.openers.scene(app, host, "/b/tiny");
    wait();
    // Lines logged while opening are dropped here, so log_lines() can be compared whole with what
    // the export adds.
    app.log.clear();
  }
  std::uint64_t ask_export() {
    export_scene_dialog(app.scenes, host);
    EXPECT_TRUE(app.scenes.export_request);
    return app.scenes.export_request.value_or(0);
  }
  std::vector<std::string> log_lines() {
    std::vector<std::string> lines;
    for (const core::LogEntry& entry : app.log) lines.push_back(entry.text);
    return lines;
  }
  // The distinct RGBA colours of the .glb's only image.
  std::set<std::uint32_t> exported_colours(const std::string& path) {
    std::set<std::uint32_t> colours;
    // at() throws if the export wrote no such file. The early returns below give back an empty
    // set, which the callers' colour counts then reject.
    auto document = core::load_gltf(host.fs.files.at(path));
    EXPECT_TRUE(document) << (document ? "" : document.error());
    if (!document) return colours;
    EXPECT_EQ(document->images.size(), 1u);
    if (document->images.size() != 1) return colours;
    auto png = core::decode_png(document->images[0].bytes);
    EXPECT_TRUE(png);
    if (!png) return colours;
    EXPECT_EQ(png->width, 16u);
    EXPECT_EQ(png->height, 8u);
    // Each pixel is packed with red in the top byte, so 200, 30, 30, 255 becomes 0xC81E1EFF. Red
    // is widened to unsigned before its shift, because 200 << 24 does not fit a signed int.
    for (std::size_t i = 0; i + 3 < png->rgba.size(); i += 4)
      colours.insert(std::uint32_t(png->rgba[i]) << 24 | png->rgba[i + 1] << 16 | png->rgba[i + 2] << 8 |
                     png->rgba[i + 3]);
    return colours;
  }
};

TEST(SceneExportKilobytes, AreWholeWithHalvesRoundedUp) {
  // The pairs sit on both sides of each half: 1535 bytes lie just under 1.5 KB and give 1, while
  // 1536 are exactly 1.5 KB and give 2.
  for (auto [bytes, kb] :
       {std::pair<std::uint64_t, std::uint64_t>{1536, 2}, {1535, 1}, {511, 0}, {512, 1}, {0, 0}, {1024, 1}, {2047, 2}})
    EXPECT_EQ(whole_kilobytes(bytes), kb) << bytes;
  core::SceneExport exported;
  exported.meshes_written = 3;
  exported.triangles_written = 12;
  exported.textures_written = 2;
  for (auto [bytes, kb] : {std::pair<std::size_t, const char*>{1536, "2"}, {1535, "1"}, {511, "0"}}) {
    // The report takes its size from the length of the blob, so zeros will do as content.
    exported.glb.assign(bytes, 0);
    EXPECT_EQ(exported_scene_line(exported, "/o/a.glb"),
              std::string("Exported 3 mesh(es), 12 triangle(s) and 2 texture(s) to /o/a.glb (") + kb + " KB)");
  }
}

TEST_F(SceneExportTest, TheDialogAnswerWritesTheFileAndReportsIt) {
  open_tiny();
  const std::uint64_t id = ask_export();
  // get_if gives null when the last request is of another kind, so the assertion has to stand
  // before the fields are read. The suggested name comes from the manifest's scene name, not from
  // the folder /b/tiny.
  const auto* asked = std::get_if<dialog::SaveFile>(&host.requests.back());
  ASSERT_TRUE(asked);
  EXPECT_EQ(asked->title, "Export");
  EXPECT_EQ(asked->file_name, "Tiny yard.glb");
  EXPECT_EQ(asked->filters, (std::vector<FileFilter>{{"glTF binary", {"glb"}}}));
  EXPECT_EQ(asked->id, id);

  route_dialog_reply(app, host, dialog::SavePicked{id, std::filesystem::path("/out/yard.glb")});
  EXPECT_FALSE(app.scenes.export_request);
  ASSERT_TRUE(host.fs.files.count("/out/yard.glb"));
  const Bytes& glb = host.fs.files.at("/out/yard.glb");
  EXPECT_EQ(log_lines(),
            std::vector<std::string>{"Exported 1 mesh(es), 2 triangle(s) and 1 texture(s) to /out/yard.glb (" +
                                     std::to_string(whole_kilobytes(glb.size())) + " KB)"});
  // A .glb holds its JSON chunk as plain text, so the generator can be searched for in the raw
  // bytes without parsing the file.
  EXPECT_NE(std::string(glb.begin(), glb.end()).find("\"generator\":\"Vantolin 3.10.0\""), std::string::npos);
  // The bundle's own four colours, as it was opened.
  EXPECT_EQ(exported_colours("/out/yard.glb").size(), 4u);
  // Exporting changes nothing of the scene.
  EXPECT_FALSE(has_unsaved_changes(*app.scenes.scene));
}

TEST_F(SceneExportTest, ATextureReMadeInImagesIsExportedAsItsResult) {
  open_tiny();
  // rfind with position 0 matches at the start or not at all, so this is a prefix test that leaves
  // the rest of the reply free.
  EXPECT_EQ(text("image.select", {{"target", "1"}}).rfind("Selected tex.zorb", 0), 0u);
  EXPECT_EQ(text("palette.set", {{"size", 2}}).rfind("Palette updated.", 0), 0u);
  wait();
  route_dialog_reply(app, host, dialog::SavePicked{ask_export(), std::filesystem::path("/out/two.glb")});
  // The palette was cut to two entries, while the bundle's own texture has four colours. A count
  // of 4 would mean the opened bytes were exported instead of the Images result.
  const std::size_t colours = exported_colours("/out/two.glb").size();
  EXPECT_GE(colours, 1u);
  EXPECT_LE(colours, 2u);
}

TEST_F(SceneExportTest, CancelledStrayAndFailedAnswers) {
  open_tiny();
  const std::uint64_t id = ask_export();
  // The viewport asks for the PNG's file as any Scenes dialog is asked.
  const auto prepare_png = [&](core::BundleBytes bytes, std::uint64_t png_id) {
    // The bytes and the id travel together, so a later answer with that id finds what to write.
    // The id is also recorded among the Scenes requests, as routing the reply goes by it.
    app.scenes.png_export = std::pair{std::move(bytes), png_id};
    record_request(app.scenes.requests, png_id);
  };
  // The offset keeps this id apart from the export's, so both requests can be open at once and
  // each answer concerns one of them.
  prepare_png(core::BundleBytes(1536, 7), id + 100);
  // An id neither asked for: both requests stay.
  on_scene_export_reply(app.scenes, id + 50, std::filesystem::path("/out/x.glb"), host, app.images, app.log);
  EXPECT_FALSE(host.fs.files.count("/out/x.glb"));
  EXPECT_EQ(app.scenes.export_request, id);
  EXPECT_TRUE(app.scenes.png_export);
  // Cancelled: the request goes, nothing is written or logged.
  route_dialog_reply(app, host, dialog::SavePicked{id, std::nullopt});
  EXPECT_FALSE(app.scenes.export_request);
  EXPECT_TRUE(app.scenes.png_export);
  EXPECT_TRUE(log_lines().empty());
  // The PNG answer writes the prepared bytes once.
  route_dialog_reply(app, host, dialog::SavePicked{id + 100, std::filesystem::path("/out/uv.png")});
  EXPECT_FALSE(app.scenes.png_export);
  EXPECT_EQ(host.fs.files.at("/out/uv.png"), core::BundleBytes(1536, 7));
  EXPECT_EQ(log_lines(), std::vector<std::string>{"Wrote 2 KB to /out/uv.png"});
  app.log.clear();

  // Writes that fail, and an export with no scene left.
  host.fs.dirs.insert("/out/dir.glb");
  // The path was registered as a directory just above, so the fake host refuses the write. The
  // same path then serves the PNG, to show that each kind of failure has its own wording.
  route_dialog_reply(app, host, dialog::SavePicked{ask_export(), std::filesystem::path("/out/dir.glb")});
  prepare_png(core::BundleBytes(10, 1), id + 200);
  route_dialog_reply(app, host, dialog::SavePicked{id + 200, std::filesystem::path("/out/dir.glb")});
  // The request is made while the scene is still open and the scene is dropped before the answer,
  // as when it closes behind an open dialog. The request must still be cleared, which the last
  // expectation checks.
  const std::uint64_t last = ask_export();
  app.scenes.scene.reset();
  on_scene_export_reply(app.scenes, last, std::filesystem::path("/out/none.glb"), host, app.images, app.log);
  EXPECT_EQ(log_lines(), (std::vector<std::string>{"Export failed: Is a directory", "PNG export failed: Is a directory",
                                                   "Export failed: no scene is open"}));
  EXPECT_FALSE(host.fs.files.count("/out/none.glb"));
  EXPECT_FALSE(app.scenes.png_export);
  EXPECT_FALSE(app.scenes.export_request);
}

}  // namespace
}  // namespace vantolin::ui
