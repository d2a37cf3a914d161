// Tests of splitting images into channel images and combining channels into new images, with the
// written PNGs read back by PIL.
#include "vantolin-ui/images/channel_ops.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vantolin-core/tests/interop_tools.h"
#include "vantolin-ui/images/open_image.h"
#include "vantolin-ui/images/queries.h"
#include "vantolin-ui/tests/image_fixtures.h"
#include "vantolin-ui/tests/images_rig.h"

namespace vantolin::ui {
namespace {

namespace tools = core::testing;

// Every channel differs, and alpha varies too.
std::vector<std::uint8_t> picture(std::uint32_t width, std::uint32_t height) {
  return testing::rgba_image(width, height, [](std::uint32_t x, std::uint32_t y) {
    // Each value is cut to one byte before packing, from the top byte down. The last one needs no
    // mask, because * and % bind tighter than the minus, so it stays within 0 to 255. At x 4, y 3
    // the four bytes are 160, 90, 119 and 255 - 108 = 147.
    return (x * 40 & 0xFFu) << 24 | (y * 30 & 0xFFu) << 16 | ((x + y) * 17 & 0xFFu) << 8 | (255 - x * y * 9 % 256);
  });
}

// Slot fields run is_image, image id, channel, constant. Channels count 0 to 3 for R, G, B, A, and
// an image slot leaves its constant at 0.
CombineSlot image_slot(std::uint64_t id, std::uint8_t channel) { return {true, id, channel, 0}; }
CombineSlot constant(std::uint8_t value) { return {false, 0, 0, value}; }

class ChannelOpsTest : public ::testing::Test {
 protected:
  // Encodes the picture as a real PNG and opens it from bytes. The helper returns a value, so it
  // cannot use ASSERT; a failed open is recorded by EXPECT and gives id 0, and the test goes on.
  std::uint64_t open(std::string name, std::uint32_t width = 5, std::uint32_t height = 4) {
    auto png = core::encodeRgba8(picture(width, height), width, height, 6);
    auto id = open_image_bytes(images, name, std::nullopt, testing::shared(*png), codecs, log);
    EXPECT_TRUE(id);
    return id.value_or(0);
  }
  // The id must belong to a loaded image, because the pointer found is dereferenced without a
  // check.
  const ImageEntry& entry(std::uint64_t id) { return *find_image(images, id); }
  // Joins the log texts from index from onwards, a newline after each one. Tests note log.size()
  // before the call they examine, so earlier lines stay out of the comparison.
  std::string lines_since(std::size_t from) {
    std::string out;
    for (std::size_t i = from; i < log.size(); ++i) out += log.entries()[i].text + "\n";
    return out;
  }
  // PIL's reading of the files, checked by the script; 0 when every check holds.
  int pil(const std::string& script, const std::vector<std::pair<std::string, SharedBytes>>& files) {
    const auto dir = tools::scratch_dir("channel_ops_pil");
    for (const auto& [name, bytes] : files) tools::write_file(dir / name, *bytes);
    // The script changes into the scratch folder passed as its argument, so test scripts can open
    // the files by bare name. A failed Python assert ends the interpreter with a nonzero status,
    // which is what the callers compare with 0.
    tools::write_text(dir / "check.py", "import sys, os\nfrom PIL import Image\nos.chdir(sys.argv[1])\n" + script);
    return tools::run(std::string(tools::kPython) + " " + (dir / "check.py").string() + " " + dir.string());
  }

  // Declared before images, which is built from it: members are constructed in this order and
  // destroyed in reverse.
  testing::HandWorker worker;
  ImagesWorkspace images = testing::workspace_with(worker);
  testing::LossyFakeCodecs codecs;
  core::MessageLog log;
};

TEST_F(ChannelOpsTest, SplitOpensFourGreyImagesOfTheSourceChannels) {
  ASSERT_TRUE(tools::have_pil()) << "python3-pil comes from scripts/install-deps.sh";
  const std::uint64_t id = open("art/photo.png");
  // Noted after the open, so the lines checked below come from the split alone.
  const std::size_t from = log.size();
  auto split = split_image_channels(images, id, codecs, log);
  ASSERT_TRUE(split) << split.error();
  std::vector<std::string> names;
  std::vector<std::pair<std::string, SharedBytes>> files{{"photo.png", entry(id).file_bytes}};
  for (std::uint64_t part : *split) {
    names.push_back(entry(part).name);
    EXPECT_EQ(entry(part).group, "images");
    files.emplace_back(entry(part).name, entry(part).file_bytes);
  }
  // The folder and the extension both go before the channel letter is added: art/photo.png gives
  // photo.r.png, not art/photo.r.png.
  EXPECT_EQ(names, (std::vector<std::string>{"photo.r.png", "photo.g.png", "photo.b.png", "photo.a.png"}));
  const std::string lines = lines_since(from);
  EXPECT_TRUE(lines.ends_with("Split photo into four channels: photo.r … photo.a, grey PNGs.\n")) << lines;
  EXPECT_NE(lines.find("Loaded photo.r.png"), std::string::npos) << lines;
  // Converting a grey PNG to RGBA repeats its value in the first three bands, so all three are
  // compared with the one source channel. The fourth must be 255 throughout, also for photo.a.png,
  // which holds the source's alpha as grey and not as transparency.
  EXPECT_EQ(pil("src = Image.open('photo.png').convert('RGBA')\n"
                "for i, c in enumerate('rgba'):\n"
                "    grey = Image.open('photo.' + c + '.png').convert('RGBA')\n"
                "    want = src.getchannel(i)\n"
                "    for band in range(3): assert list(grey.getchannel(band).getdata()) == list(want.getdata()), c\n"
                "    assert set(grey.getchannel(3).getdata()) == {255}, c\n",
                files),
            0);

  EXPECT_EQ(split_image_channels(images, 999, codecs, log).error(), "That image is not loaded.");
  // Nothing follows the slash, so no base name is left and the parts are named after the fallback
  // "image".
  ImageEntry& nameless = *find_image(images, open("folder/"));
  auto parts = split_image_channels(images, nameless.id, codecs, log);
  ASSERT_TRUE(parts);
  EXPECT_EQ(entry((*parts)[3]).name, "image.a.png");
}

TEST_F(ChannelOpsTest, CombineNamesTheResultAfterItsFirstOpenImage) {
  const std::uint64_t red = open("photo.r.png"), green = open("a.g.png"), mask = open("dir/mask.png");
  struct Case {
    CombineRequest request;
    const char* name;
  };
  // Slots are searched in the order R, G, B, A, and the first one with a loaded image gives the
  // name. Constants are passed over, and so is id 999, which is not loaded. A trailing channel
  // letter is dropped, so a.g.png gives a.combined.png, while mask.png has none to lose. With
  // constants alone the name falls back to "image".
  const Case cases[] = {
      {{{image_slot(red, 0), constant(0), constant(0), constant(255)}}, "photo.combined.png"},
      {{{constant(0), constant(0), constant(0), image_slot(mask, 3)}}, "mask.combined.png"},
      {{{constant(9), image_slot(green, 1), constant(0), image_slot(mask, 0)}}, "a.combined.png"},
      {{{image_slot(999, 0), image_slot(mask, 0), constant(0), constant(0)}}, "mask.combined.png"},
      {{{constant(1), constant(2), constant(3), constant(4)}}, "image.combined.png"},
  };
  for (const Case& c : cases) EXPECT_EQ(combined_image_name(images, c.request), c.name);
}

TEST_F(ChannelOpsTest, CombineChecksEverySlotBeforeMakingAnything) {
  const std::uint64_t big = open("big.png", 64, 64), small = open("blue.png", 32, 32);
  // Counted after both opens, so the comparison at the end shows that none of the refused requests
  // left an entry behind.
  const std::size_t count = images.entries.size();
  struct Case {
    CombineRequest request;
    const char* error;
  };
  // In the first case big gives the size, 64×64, and the later 32×32 image is the one named in the
  // error. In the last case one good slot does not rescue the request: a single unknown id refuses
  // the whole combine.
  const Case cases[] = {
      {{{image_slot(big, 0), constant(0), image_slot(small, 2), constant(255)}},
       "blue.png is 32×32, the others 64×64: every image combined must be the same size."},
      {{{constant(1), constant(2), constant(3), constant(4)}},
       "Choose at least one image to combine: constants alone have no size."},
      {{{image_slot(big, 0), image_slot(404, 0), constant(0), constant(0)}}, "A combine input is no longer loaded."},
  };
  for (const Case& c : cases)
    EXPECT_EQ(combine_image_channels(images, c.request, "x.png", codecs, log).error(), c.error);
  EXPECT_EQ(images.entries.size(), count);
}

TEST_F(ChannelOpsTest, CombineTakesEachChannelFromItsSlot) {
  ASSERT_TRUE(tools::have_pil()) << "python3-pil comes from scripts/install-deps.sh";
  const std::uint64_t id = open("photo.png");
  // The slot's position is the output channel and its channel field the source channel. Output red
  // therefore comes from the source's alpha and output blue from its red, so an implementation
  // that copied channels straight across would fail the script.
  CombineRequest request{{image_slot(id, 3), constant(7), image_slot(id, 0), constant(200)}};
  const std::size_t from = log.size();
  auto made = combine_image_channels(images, request, combined_image_name(images, request), codecs, log);
  ASSERT_TRUE(made) << made.error();
  EXPECT_EQ(entry(*made).name, "photo.combined.png");
  EXPECT_TRUE(lines_since(from).ends_with("Combined photo.combined.png, 5×4.\n"));
  EXPECT_EQ(pil("src = Image.open('photo.png').convert('RGBA')\n"
                "out = Image.open('out.png').convert('RGBA')\n"
                "assert list(out.getchannel(0).getdata()) == list(src.getchannel(3).getdata())\n"
                "assert set(out.getchannel(1).getdata()) == {7}\n"
                "assert list(out.getchannel(2).getdata()) == list(src.getchannel(0).getdata())\n"
                "assert set(out.getchannel(3).getdata()) == {200}\n",
                {{"photo.png", entry(id).file_bytes}, {"out.png", entry(*made).file_bytes}}),
            0);
}

TEST_F(ChannelOpsTest, PendingOperationsRunOnceAndLogTheirFailures) {
  const std::uint64_t id = open("p.png");
  images.pending_channel_op = SplitChannelsOp{id};
  run_pending_image_ops(images, codecs, log);
  // The source image plus its four parts.
  EXPECT_EQ(images.entries.size(), 5u);
  EXPECT_FALSE(images.pending_channel_op);
  run_pending_image_ops(images, codecs, log);  // nothing asked again
  EXPECT_EQ(images.entries.size(), 5u);

  images.pending_channel_op = CombineRequest{{constant(1), constant(2), constant(3), constant(4)}};
  // Both operations are set before one run. The HDR failure is logged just before the combine
  // failure, so the conversion runs first, and its failing does not stop the combine.
  images.pending_hdr_convert = std::pair<std::uint64_t, float>{id, 1.0f};
  run_pending_image_ops(images, codecs, log);
  EXPECT_EQ(log.entries()[log.size() - 2].text, "That image is not HDR.");
  EXPECT_EQ(log.entries().back().text, "Choose at least one image to combine: constants alone have no size.");
  EXPECT_EQ(log.entries().back().level, core::LogLevel::Error);
  // A failed request is cleared like a successful one, so it is not tried again on the next run.
  EXPECT_FALSE(images.pending_hdr_convert);

  // A valid request after a failed one still works, and its result is added at the end of the
  // entries.
  images.pending_channel_op = CombineRequest{{image_slot(id, 1), constant(0), constant(0), constant(255)}};
  run_pending_image_ops(images, codecs, log);
  EXPECT_EQ(images.entries.back().name, "p.combined.png");
}

}  // namespace
}  // namespace vantolin::ui
