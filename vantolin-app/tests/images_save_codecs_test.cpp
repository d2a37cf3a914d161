// Saving and exporting Images with the real codecs on the inline pipeline worker: the files
// written are read back by djpeg, pngcheck and ImageMagick's identify.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "vantolin-codecs/codec_set.h"
#include "vantolin-codecs/tests/codec_fixtures.h"
#include "vantolin-core/image/io/png_writer.h"
#include "vantolin-ui/images/export_images.h"
#include "vantolin-ui/images/open_image.h"
#include "vantolin-ui/images/queries.h"
#include "vantolin-ui/images/save_image.h"
#include "vantolin-ui/images/worker.h"
#include "vantolin-ui/tests/fake_host.h"

namespace vantolin::app {
namespace {

namespace fs = std::filesystem;
using codecs::testing::output_of;
using codecs::testing::require_tool;
using codecs::testing::run;
using codecs::testing::scratch_dir;
using codecs::testing::write_file;

// Drives saving and exporting from the request to the finished file without a window or a real
// dialog. A test opens generated pictures, changes their settings and asks for a save or an
// export. It then runs frames until the fake host has recorded a dialog request, and answers that
// request itself with a path. The result lands in the host's in-memory file system, and on_disk
// copies it to the scratch folder, where the command-line tools can read it.
class ImagesSaveCodecsTest : public ::testing::Test {
 protected:
  std::uint64_t open(const std::string& name, std::uint32_t width = 48, std::uint32_t height = 32) {
    const core::RgbaPixels picture = codecs::testing::test_picture(width, height);
    auto png = core::encodeRgba8(picture.rgba, width, height, 6);
    auto id = ui::open_image_bytes(images, name, std::nullopt,
                                   std::make_shared<const std::vector<std::uint8_t>>(std::move(*png)), *codecs, log);
    // EXPECT rather than ASSERT, since ASSERT needs a function that returns void. After a failure
    // the caller gets 0 and the test goes on, already marked as failed.
    EXPECT_TRUE(id);
    return id.value_or(0);
  }
  // Frames until the inline worker has nothing left and a dialog was asked for, or 200 frames.
  void frames_until_dialog() {
    // Counted before the first frame, so only a request made by these frames ends the loop. If
    // none comes, the loop stops after 200 updates and the caller's check on the number of
    // requests fails.
    const std::size_t asked = host.requests.size();
    for (int i = 0; i < 200 && host.requests.size() == asked; ++i) images.update(now += 0.5, nullptr, host, log);
  }
  // The memory file written to disk for the outside tools.
  fs::path on_disk(const std::string& path) {
    // Only the last part of the path is kept: /out/photo.jpg becomes photo.jpg in the scratch
    // folder. The extension survives, which matters to tools that go by it. The at() below throws
    // if the host never wrote the file.
    const fs::path out = dir / fs::path(path).filename();
    write_file(out, host.fs.files.at(path));
    return out;
  }

  // Has to stay above images, whose initialiser uses it.
  std::shared_ptr<const codecs::CodecSet> codecs = std::make_shared<const codecs::CodecSet>();
  ui::ImagesWorkspace images{ui::PipelineRemote::run_inline(ui::pipeline_runner(codecs, nullptr))};
  ui::testing::FakeHost host;
  core::MessageLog log;
  double now = 0;
  fs::path dir = scratch_dir("images-save-codecs");
};

TEST_F(ImagesSaveCodecsTest, AJpegOutputIsSavedAsAFileDjpegReads) {
  require_tool("djpeg");
  images.selection = open("photo.png");
  images.entries[0].settings.output.format = core::OutputFormat::Jpeg;
  ui::save_selected_image(images, host);
  // Asking for the save opens no dialog yet; the request comes only during the frames that follow.
  EXPECT_TRUE(host.requests.empty());
  frames_until_dialog();
  ASSERT_EQ(host.requests.size(), 1u);
  const auto& asked = std::get<ui::dialog::SaveImage>(host.requests[0]);
  EXPECT_EQ(asked.file_name, "photo.jpg");
  // The reply carries the id of the request it answers.
  images.on_save_reply(asked.id, fs::path("/out/photo.jpg"), host, log);
  const fs::path file = on_disk("/out/photo.jpg");
  // P6 opens a binary colour PPM. The exit status of a pipe is that of head, so djpeg runs once
  // more on its own below to have its own status checked.
  EXPECT_EQ(output_of("djpeg -pnm " + file.string() + " | head -c 2"), "P6");
  EXPECT_EQ(run("djpeg -pnm -outfile " + (dir / "photo.ppm").string() + " " + file.string()), 0);
}

TEST_F(ImagesSaveCodecsTest, ASixteenBitFieldIsSavedAsGreyPngWhateverTheOutputFormat) {
  require_tool("pngcheck");
  images.selection = open("photo.png");
  core::SdfSettings sdf;
  sdf.enabled = true;
  sdf.output = core::SdfOutput::Grey16;
  sdf.channel = core::SdfChannel::Luma;
  ui::set_group_sdf_settings(images, "images", sdf);
  // WebP is set on purpose: the 16-bit field has to override it, in the suggested name as well as
  // in the format.
  images.entries[0].settings.output.format = core::OutputFormat::Webp;
  ui::save_selected_image(images, host);
  frames_until_dialog();
  ASSERT_EQ(host.requests.size(), 1u) << (log.empty() ? "" : log.entries().back().text);
  const auto& asked = std::get<ui::dialog::SaveImage>(host.requests[0]);
  EXPECT_EQ(asked.file_name, "photo.png");
  EXPECT_EQ(asked.format, core::ImageFormat::Png);
  images.on_save_reply(asked.id, fs::path("/out/field.png"), host, log);
  const std::string checked = output_of("pngcheck " + on_disk("/out/field.png").string());
  EXPECT_NE(checked.find("16-bit grayscale"), std::string::npos) << checked;
}

TEST_F(ImagesSaveCodecsTest, EveryExportedFileOpensInIdentify) {
  require_tool("identify");
  open("photo.png");
  // The same name twice, so the export has to number the second file: photo-2.png.
  open("photo.png");
  const std::uint64_t tga = open("tex.png");
  const std::uint64_t webp = open("w.png");
  // The entries are looked up by id, which does not depend on their place in the list.
  ui::find_image(images, tga)->settings.output.format = core::OutputFormat::Tga;
  ui::find_image(images, webp)->settings.output.format = core::OutputFormat::Webp;
  ASSERT_TRUE(ui::request_images_export(images, ui::kExportOwnFormats));
  frames_until_dialog();
  ASSERT_EQ(host.requests.size(), 1u);
  ui::on_images_export_folder(images, std::get<ui::dialog::PickFolder>(host.requests[0]).id, fs::path("/x"), host, log);
  EXPECT_TRUE(log.entries().back().text.starts_with("Exported 4 written, 0 skipped, 0 failed into /x — "))
      << log.entries().back().text;
  for (const char* name : {"photo.png", "photo-2.png", "tex.tga", "w.webp"}) {
    const std::string described = output_of("identify " + on_disk(std::string("/x/") + name).string());
    // 48 by 32 is the default size in open(). The spaces around it keep a longer number such as
    // 148x32 from matching.
    EXPECT_NE(described.find(" 48x32 "), std::string::npos) << name << ": " << described;
  }
}

}  // namespace
}  // namespace vantolin::app
