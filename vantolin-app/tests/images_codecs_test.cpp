// The Images pipeline worker with the real codecs: a lossy preview is the file that a save writes,
// as libjpeg-turbo's djpeg and libwebp's dwebp decode it; an OpenEXR file opens as its 8-bit view.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "vantolin-codecs/codec_set.h"
#include "vantolin-codecs/tests/codec_fixtures.h"
#include "vantolin-ui/images/open_image.h"
#include "vantolin-ui/images/worker.h"
#include "vantolin-ui/images/workspace.h"

namespace vantolin::app {
namespace {

namespace fs = std::filesystem;
using codecs::testing::read_pnm;
using codecs::testing::run;
using codecs::testing::scratch_dir;
using codecs::testing::write_file;

// Checks the pipeline worker's answers against independent decoders, and the opening of a float
// image. For each lossy format a worker is given a source, asked for a preview and then asked to
// encode with the same settings. The encoded bytes go through a command-line decoder, whose pixels
// must equal the preview's exactly. The second test needs no outside tool: it writes a tiny
// OpenEXR image in memory, opens it in a workspace, and checks the log and the entry.
struct LossyCase {
  core::OutputFormat format;
  const char* tool;  // decodes `in` to the PNM file `out`
  // A template in which {in} and {out} each appear once; the test puts the real paths in their
  // place.
  const char* command;
  const char* file;
};

TEST(ImagesWithCodecs, ALossyPreviewIsTheSavedFileAsItsOwnDecoderReadsIt) {
  const LossyCase cases[] = {
      {core::OutputFormat::Jpeg, "djpeg", "djpeg -pnm -outfile {out} {in}", "out.jpg"},
      {core::OutputFormat::Webp, "dwebp", "dwebp -pam {in} -o {out}", "out.webp"},
  };
  const fs::path dir = scratch_dir("images-with-codecs");
  const core::RgbaPixels picture = codecs::testing::test_picture(96, 64);
  for (const LossyCase& c : cases) {
    ASSERT_EQ(run(std::string("command -v ") + c.tool + " >/dev/null"), 0)
        << c.tool << " comes from scripts/install-deps.sh";
    // A new worker for each format, so no source or encoding is left over from the case before.
    ui::PipelineWorker worker(std::make_shared<const codecs::CodecSet>(), nullptr);
    // Storing a source gives no answer, hence the ASSERT_FALSE. It has to come first, because the
    // later jobs carry no pixels and refer to the image by its number, 1.
    ASSERT_FALSE(
        ui::run_image_job(worker, ui::SetSourceJob{1, std::make_shared<const std::vector<std::uint8_t>>(picture.rgba),
                                                   picture.width, picture.height, std::nullopt}));
    core::Settings settings = ui::group_default_settings();
    settings.palette.enabled = true;  // a lossy output runs without it
    settings.palette.size = 16;
    settings.output.format = c.format;
    settings.output.webpQuality = 60;
    auto preview = ui::run_image_job(worker, ui::RunJob{1, 1, settings, core::ImageFormat::Png, std::nullopt});
    const auto& shown = std::get<ui::PreviewAnswer>(*preview);
    ASSERT_TRUE(shown.outcome.ok()) << shown.outcome.error();
    const auto& image = std::get<ui::ImagePreview>(*shown.outcome);
    ASSERT_TRUE(image.decoded_lossy) << c.tool;
    EXPECT_FALSE(image.output.palette);

    // Same image and same settings as the preview, so both answers describe one encoding.
    auto saved = ui::run_image_job(worker, ui::EncodeJob{1, 2, settings, core::ImageFormat::Png, std::nullopt, false});
    const auto& file = std::get<ui::EncodedAnswer>(*saved);
    ASSERT_TRUE(file.outcome.ok()) << file.outcome.error();
    ASSERT_TRUE(file.outcome->bytes);
    // The very bytes the preview was decoded from.
    EXPECT_EQ(file.outcome->bytes, worker.images.at(1).last_encoding->bytes);

    const fs::path in = dir / c.file;
    const fs::path out = dir / (std::string(c.file) + ".pnm");
    write_file(in, *file.outcome->bytes);
    std::string command = c.command;
    // The lengths 5 and 4 are those of the placeholders. For JPEG the command ends up writing
    // out.jpg.pnm from out.jpg, both in the scratch folder. A template without a placeholder would
    // make replace throw.
    command.replace(command.find("{out}"), 5, out.string());
    command.replace(command.find("{in}"), 4, in.string());
    ASSERT_EQ(run(command + " >/dev/null 2>&1"), 0) << command;
    const std::optional<core::RgbaPixels> decoded = read_pnm(out);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->width, picture.width);
    EXPECT_EQ(decoded->height, picture.height);
    EXPECT_TRUE(decoded->rgba == *image.output.image) << c.tool << ": the preview is not the decoded file";
    // Guards the comparison above: a preview that merely passed the source through would fail
    // here.
    EXPECT_NE(*image.output.image, picture.rgba) << c.tool << ": the file is lossy";
  }
}

TEST(ImagesWithCodecs, AnOpenExrFileOpensAsItsEightBitView) {
  const codecs::CodecSet codecs;
  // Two pixels, the first with a blue of 3.5, well above what 8 bits can show.
  core::HdrImage hdr{{0.25f, 0.5f, 3.5f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f}, 2, 1};
  auto exr = codecs.write_exr(hdr);
  ASSERT_TRUE(exr.ok()) << exr.error();
  // The runner gets no codecs: the file is decoded with the set passed to open_image_bytes.
  ui::ImagesWorkspace images(ui::PipelineRemote::run_inline(ui::pipeline_runner(nullptr, nullptr)));
  core::MessageLog log;
  const auto id = ui::open_image_bytes(images, "light.exr", std::nullopt,
                                       std::make_shared<const std::vector<std::uint8_t>>(std::move(*exr)), codecs, log);
  ASSERT_TRUE(id);
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log.entries()[1].text,
            "light.exr: OpenEXR, 2×1, peak 3.500 — shown at exposure 0 EV; EnvMaps keeps the "
            "full range, a save here writes the 8-bit view.");
  const ui::ImageEntry& entry = *ui::find_image(images, *id);
  EXPECT_EQ(entry.float_kind, "OpenEXR");
  EXPECT_EQ(entry.hdr->data[2], 3.5f);  // the full range is kept
  // Index 2 is the blue of the first pixel. At exposure 0 its 3.5 is over the top of the 8-bit
  // range and is held at 255.
  EXPECT_EQ(entry.source_pixels->at(2), 255);
  // The entry goes by the format of its 8-bit view, not by that of the file that was opened.
  EXPECT_EQ(entry.source_info.format, core::ImageFormat::Png);
}

}  // namespace
}  // namespace vantolin::app
