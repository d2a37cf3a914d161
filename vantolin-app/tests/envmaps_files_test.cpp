// The EnvMaps results on a real disk with the real codecs: the .hdr is read by ImageMagick, the
// .exr by OpenEXR's exrheader, and a result is never written over the map it came from.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "vantolin-app/desktop_host.h"
#include "vantolin-codecs/codec_set.h"
#include "vantolin-codecs/tests/codec_fixtures.h"
#include "vantolin-core/image/io/hdr.h"
#include "vantolin-ui/envmaps/workspace.h"
#include "vantolin-ui/images/open_image.h"
#include "vantolin-ui/images/worker.h"
#include "vantolin-ui/images/workspace.h"

namespace vantolin::app {
namespace {

namespace fs = std::filesystem;
using codecs::testing::output_of;
using codecs::testing::require_tool;
using codecs::testing::scratch_dir;

// A sky brighter than 1 near the top, 2:1 as an equirectangular map is.
core::HdrImage sky(std::uint32_t width, std::uint32_t height) {
  core::HdrImage image{{}, width, height};
  image.data.reserve(std::size_t{width} * height * 4);
  // Red falls from 8 in row 0 to 4 in row 256 of 512 and stays above 1 down to row 447, so the map
  // holds values that an 8-bit image would clip. Green follows a sine along x between 0 and 1.
  for (std::uint32_t y = 0; y < height; ++y)
    for (std::uint32_t x = 0; x < width; ++x)
      image.data.insert(image.data.end(),
                        {8.0f * (1.0f - float(y) / height), 0.5f + 0.5f * std::sin(x * 0.01f), 0.25f, 1.0f});
  return image;
}

// Gives each test the same sky twice: as a file on disk and as the selected image in the
// workspace. The image carries the file's path, which is what lets a save be compared with the map
// it came from.
class EnvMapsFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = scratch_dir("envmaps-files");
    source = dir / "sky.hdr";
    const std::vector<std::uint8_t> bytes = core::write_hdr(sky(1024, 512));
    ASSERT_TRUE(host.write_file(source, bytes));
    auto id = ui::open_image_bytes(images, "sky.hdr", source.string(),
                                   std::make_shared<const std::vector<std::uint8_t>>(bytes), *codecs, log);
    // A fatal failure here ends SetUp and gtest skips the test body, so the tests can rely on a
    // selected image.
    ASSERT_TRUE(id);
    images.selection = id;
    input = *id;
  }

  fs::path dir, source;
  std::uint64_t input = 0;
  // Members are initialised in declaration order, and the runner inside images is built from
  // codecs, so codecs has to stay above images.
  std::shared_ptr<const codecs::CodecSet> codecs = std::make_shared<const codecs::CodecSet>();
  ui::ImagesWorkspace images{ui::PipelineRemote::run_inline(ui::pipeline_runner(codecs, nullptr))};
  core::MessageLog log;
  DesktopHost host;
  ui::EnvMapsWorkspace env;
};

TEST_F(EnvMapsFilesTest, TheHdrAndExrResultsReadBackInTheirOwnTools) {
  require_tool("identify");
  require_tool("exrheader");
  // The upper-case ending checks that the format is picked from the extension whatever its case.
  const fs::path hdr = dir / "out.HDR", exr = dir / "out.exr";
  ASSERT_TRUE(env.save_to(hdr.string(), host, images, *codecs, log));
  EXPECT_EQ(env.settings.to, ui::Projection::Cube);
  // Six faces of 256 pixels give the 1536 by 256 strip.
  EXPECT_EQ(output_of("identify -format '%m %w %h' '" + hdr.string() + "'"), "HDR 1536 256");

  const auto saved = env.save_to(exr.string(), host, images, *codecs, log);
  ASSERT_TRUE(saved) << saved.error();
  const std::string header = output_of("exrheader '" + exr.string() + "'");
  EXPECT_NE(header.find("compression (type compression): zip"), std::string::npos) << header;
  // The corners of a data window are inclusive, so 1536 by 256 pixels read as 0 to 1535 and 0 to
  // 255.
  EXPECT_NE(header.find("dataWindow (type box2i): (0 0) - (1535 255)"), std::string::npos) << header;
  for (const char* channel :
       {"A, 16-bit floating-point", "B, 16-bit floating-point", "G, 16-bit floating-point", "R, 16-bit floating-point"})
    EXPECT_NE(header.find(channel), std::string::npos) << channel << "\n" << header;

  EXPECT_EQ(env.save_to((dir / "out.tif").string(), host, images, *codecs, log).error(),
            "A result is saved as .hdr, .exr or .png, not .tif.");
  EXPECT_FALSE(fs::exists(dir / "out.tif"));
}

TEST_F(EnvMapsFilesTest, TheMapItWasMadeFromIsNeverOverwritten) {
  const auto before = fs::file_size(source);
  // The folder has to exist for the path through sub and back up to resolve to the source on disk.
  fs::create_directories(dir / "sub");
  for (const fs::path& target : {source, dir / "sub" / ".." / "sky.hdr"}) {
    const auto saved = env.save_to(target.string(), host, images, *codecs, log);
    ASSERT_FALSE(saved) << target;
    EXPECT_EQ(saved.error(), "could not write " + target.string() + ": that is the image this was made from");
  }
  // A hard link is a second name for the same file. Even fully resolved paths differ here, so only
  // a comparison of the files themselves can refuse this target.
  fs::create_hard_link(source, dir / "linked.hdr");
  EXPECT_FALSE(env.save_to((dir / "linked.hdr").string(), host, images, *codecs, log));
  EXPECT_EQ(fs::file_size(source), before);
}

TEST_F(EnvMapsFilesTest, SendingTwiceKeepsOneImageWithTheFloatResult) {
  const core::Result<std::uint64_t> first = env.send_to_images(images, *codecs, log);
  ASSERT_TRUE(first) << first.error();
  const core::Result<std::uint64_t> second = env.send_to_images(images, *codecs, log);
  ASSERT_TRUE(second);
  EXPECT_EQ(*first, *second);
  const ui::ImageEntry* sent = ui::find_image(images, *second);
  ASSERT_NE(sent, nullptr);
  EXPECT_EQ(sent->name, "sky_cube.png");
  EXPECT_EQ(sent->float_kind, "converted HDR");
  EXPECT_EQ(sent->size.width, 1536u);
  // The source is still the opened sky after both sends; the converted image has not taken its
  // place.
  EXPECT_EQ(env.source, input);
}

}  // namespace
}  // namespace vantolin::app
