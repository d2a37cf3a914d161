// Tests of opening images: float sources told by their first bytes, the new entry, its settings,
// its log lines and the two jobs every opening sends.
#include "vantolin-ui/images/open_image.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/number_text.h"
#include "vantolin-core/image/io/hdr.h"
#include "vantolin-core/tests/interop_tools.h"
#include "vantolin-ui/tests/image_fixtures.h"
#include "vantolin-ui/tests/images_rig.h"

namespace vantolin::ui {
namespace {

using testing::HandWorker;

std::vector<std::string> texts(const core::MessageLog& log) {
  std::vector<std::string> out;
  for (const core::LogEntry& e : log) out.push_back(e.text);
  return out;
}

class OpenImageTest : public ::testing::Test {
 protected:
  std::optional<std::uint64_t> open(std::string_view name, SharedBytes bytes) {
    return open_image_bytes(images, name, "/art/" + std::string(name), std::move(bytes), codecs, log);
  }

  HandWorker worker;
  ImagesWorkspace images = testing::workspace_with(worker);
  testing::LossyFakeCodecs codecs;
  core::MessageLog log;
};

TEST_F(OpenImageTest, FloatSourcesAreToldByTheirFirstBytes) {
  const std::string not_an_image = " is not an image this tool reads — PNG, TGA, JPEG, WebP or ZORB.";
  struct Case {
    std::string bytes;
    std::string reads_as;  // the start of the one error line after the name and ": "
  };
  const Case cases[] = {
      {"#?RGBE", "float"},  // six bytes are enough for the short signature
      {"#?RGB", "8-bit"},
      {"#?RADIANCE", "float"},  // ten for the long one
      {"#?RADIANC", "8-bit"},
      {"#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 1 +X 1\n", "float"},
      {std::string("\x76\x2F\x31\x01", 4), "exr"},
      {std::string("\x76\x2F\x31", 3), "8-bit"},  // fewer than four bytes is never OpenEXR
  };
  for (const Case& c : cases) {
    log.clear();
    EXPECT_FALSE(open("f.hdr", testing::shared({c.bytes.begin(), c.bytes.end()}))) << c.bytes;
    ASSERT_EQ(log.size(), 1u) << c.bytes;
    const core::LogEntry& line = *log.begin();
    EXPECT_EQ(line.level, core::LogLevel::Error);
    if (c.reads_as == "8-bit") {
      EXPECT_EQ(line.text, "f.hdr" + not_an_image) << c.bytes;
    } else if (c.reads_as == "exr") {
      // Refused by the OpenEXR reader, and not tried as an 8-bit image after it.
      EXPECT_EQ(line.text, "f.hdr: " + codecs.exr_refusal);
    } else {
      EXPECT_EQ(line.text.rfind("f.hdr: ", 0), 0u) << line.text;
      EXPECT_EQ(line.text.find(not_an_image), std::string::npos) << line.text;
    }
  }
  // Nothing opened: no entry, no job, no id used up, no source revision.
  EXPECT_TRUE(images.entries.empty());
  EXPECT_TRUE(worker.take_jobs().empty());
  EXPECT_EQ(images.next_image_id, 1u);
  EXPECT_EQ(images.source_revision, 0u);
}

TEST_F(OpenImageTest, AnOpenedImageHasItsEntryLogLineAndFirstTwoJobs) {
  EXPECT_FALSE(open("broken.png", testing::shared({0x89, 'P', 'N', 'G'})));
  const SharedBytes file = testing::png_file(300, 200);
  const std::optional<std::uint64_t> first = open("tree.png", file);
  const std::optional<std::uint64_t> second = open("tree.png", file);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(*first, 1u);  // the failed opening took no id
  EXPECT_EQ(*second, 2u);
  EXPECT_EQ(texts(log).back(), "Loaded tree.png — 300×200, " + core::format_byte_size(file->size()) + ".");

  const ImageEntry& entry = images.entries[0];
  EXPECT_EQ(entry.name, "tree.png");
  EXPECT_EQ(entry.path, "/art/tree.png");
  EXPECT_EQ(entry.file_bytes, file);  // shared, not copied
  EXPECT_EQ(entry.size.width, 300u);
  EXPECT_EQ(entry.source_pixels->size(), 300u * 200u * 4u);
  EXPECT_EQ(entry.group, "images");
  EXPECT_EQ(entry.source_revision, 1u);
  EXPECT_EQ(images.entries[1].source_revision, 2u);
  EXPECT_TRUE(entry.job.busy);
  EXPECT_EQ(entry.job.generation, 1u);
  EXPECT_TRUE(entry.float_kind.empty());
  // Resize is off in the group, so the image's resize size is its own; the group keeps its own.
  EXPECT_EQ(entry.settings.resize.width, 300);
  EXPECT_EQ(entry.settings.resize.height, 200);
  EXPECT_FALSE(entry.settings.palette.enabled);
  EXPECT_EQ(images.groups.at("images").settings, group_default_settings());

  const std::vector<ImageJob> jobs = worker.take_jobs();
  ASSERT_EQ(jobs.size(), 4u);
  const auto& source = std::get<SetSourceJob>(jobs[0]);
  EXPECT_EQ(source.id, 1u);
  EXPECT_EQ(source.pixels, entry.source_pixels);  // one buffer, shared with the worker
  EXPECT_EQ(source.width, 300u);
  EXPECT_FALSE(source.sdf_plane);
  const auto& run = std::get<RunJob>(jobs[1]);
  EXPECT_EQ(run.id, 1u);
  EXPECT_EQ(run.generation, 1u);
  EXPECT_EQ(run.settings, entry.settings);
  EXPECT_EQ(run.source_format, core::ImageFormat::Png);
  EXPECT_FALSE(run.webp_lossless);
  EXPECT_EQ(std::get<SetSourceJob>(jobs[2]).id, 2u);
}

TEST_F(OpenImageTest, ResizeOnInTheGroupKeepsTheGroupsSize) {
  core::Settings& group = images.groups.at("images").settings;
  group.resize.enabled = true;
  group.resize.width = 64;
  group.resize.height = 48;
  ASSERT_TRUE(open("tree.png", testing::png_file(300, 200)));
  EXPECT_EQ(images.entries[0].settings.resize.width, 64);
  EXPECT_EQ(images.entries[0].settings.resize.height, 48);
}

TEST_F(OpenImageTest, AnIndexedImageKeepsItsOwnPalette) {
  images.groups.at("images").settings.alpha.mode = core::AlphaMode::Opaque;
  ASSERT_TRUE(open("icons.png", testing::indexed_png(8, 4, 16)));
  EXPECT_EQ(texts(log).back(), "icons.png: kept its own 16-colour palette (it arrived indexed).");
  const core::Settings& s = images.entries[0].settings;
  EXPECT_TRUE(s.palette.enabled);
  EXPECT_EQ(s.palette.source, core::PaletteSource::Imported);
  EXPECT_EQ(s.palette.size, 16);
  ASSERT_EQ(s.palette.fixedColors.size(), 16u);
  EXPECT_EQ(s.palette.fixedColors[1], "#10f703");
  EXPECT_EQ(s.alpha.mode, core::AlphaMode::Binary);  // no entry is translucent
  // The group is as it was.
  const core::Settings& group = images.groups.at("images").settings;
  EXPECT_FALSE(group.palette.enabled);
  EXPECT_EQ(group.alpha.mode, core::AlphaMode::Opaque);
}

TEST_F(OpenImageTest, AnHdrFileOpensAsItsEightBitViewWithItsPeak) {
  namespace fs = std::filesystem;
  const fs::path dir = core::testing::scratch_dir("open-image-hdr");
  ASSERT_TRUE(core::testing::have_tool("convert")) << "ImageMagick comes from scripts/install-deps.sh";
  // ImageMagick's HDR holds at most 1.0 (its build clamps): one white pixel is the peak.
  ASSERT_EQ(core::testing::run("convert -size 3x2 xc:'rgb(10%,20%,30%)' -fill white -draw 'point 1,0' "
                               "-fill 'rgb(0%,0%,60%)' -draw 'point 2,1' " +
                               (dir / "sky.hdr").string()),
            0);
  const SharedBytes file = testing::shared(core::testing::read_file(dir / "sky.hdr"));
  ASSERT_TRUE(open("sky.hdr", file));
  const ImageEntry& entry = images.entries[0];
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(texts(log)[0], "Loaded sky.hdr — 3×2, " + core::format_byte_size(file->size()) + ".");
  const std::string peak = core::fixed_text(hdr_peak(core::read_hdr(*file).value()), 3);
  EXPECT_NEAR(std::stod(peak), 1.0, 0.01);
  EXPECT_EQ(texts(log)[1], "sky.hdr: Radiance HDR, 3×2, peak " + peak +
                               " — shown at exposure 0 EV; EnvMaps keeps the full range, a save here writes the 8-bit "
                               "view.");
  EXPECT_EQ(entry.source_pixels->at(4), 255);  // the white pixel's red in the view
  EXPECT_EQ(entry.float_kind, "Radiance HDR");
  ASSERT_TRUE(entry.hdr);
  EXPECT_EQ(entry.hdr->width, 3u);
  EXPECT_EQ(entry.exposure, 0.0f);
  // The entry's file is the 8-bit PNG view, which is what was decoded.
  ASSERT_GE(entry.file_bytes->size(), 8u);
  EXPECT_EQ((*entry.file_bytes)[1], 'P');
  EXPECT_EQ(entry.source_info.format, core::ImageFormat::Png);
}

TEST(HdrPeak, IgnoresNanAndAlphaAndStartsFromZero) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  core::HdrImage all_bad{{nan, -1, nan, 9, -2, nan, -3, 9}, 2, 1};
  EXPECT_EQ(hdr_peak(all_bad), 0.0f);
  core::HdrImage some{{0.5f, nan, 3.25f, 100, 1, 2, nan, 1}, 2, 1};
  EXPECT_EQ(hdr_peak(some), 3.25f);
}

}  // namespace
}  // namespace vantolin::ui
