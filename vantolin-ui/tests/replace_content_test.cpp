// Tests of replacing image content: paints keep the unpainted pixels and the source's indexed
// form, exposure conversions of float sources, and results resent from other workspaces.
#include "vantolin-ui/images/replace_content.h"

#include <cstring>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "vantolin-core/tests/interop_tools.h"
#include "vantolin-ui/images/close_image.h"
#include "vantolin-ui/images/open_image.h"
#include "vantolin-ui/tests/image_fixtures.h"
#include "vantolin-ui/tests/images_rig.h"

namespace vantolin::ui {
namespace {

namespace tools = core::testing;
using testing::HandWorker;

class ReplaceContentTest : public ::testing::Test {
 protected:
  // A failed open is a non-fatal failure and gives id 0, so the test runs on to its next check.
  std::uint64_t open(std::string_view name, SharedBytes bytes) {
    auto id = open_image_bytes(images, name, std::nullopt, std::move(bytes), codecs, log);
    EXPECT_TRUE(id);
    return id.value_or(0);
  }
  // Looks the image up anew on each call, so no test has to hold a reference across an edit that
  // changes the list of entries. The lookup is dereferenced unchecked, so the id must be that of
  // an image still open.
  ImageEntry& entry(std::uint64_t id) { return *find_image(images, id); }
  // The pixels of a PNG file as pngcheck sees its colour type ("RGB+alpha", "palette", …).
  std::string pngcheck_kind(const SharedBytes& bytes) {
    const auto dir = tools::scratch_dir("replace_content_pngcheck");
    tools::write_file(dir / "p.png", *bytes);
    const std::string out = (dir / "out.txt").string();
    // run gives back an exit status, so the report goes through a file; 2>&1 puts error text there
    // too. A status other than 0 means pngcheck refused the PNG.
    EXPECT_EQ(tools::run("pngcheck " + (dir / "p.png").string() + " > " + out + " 2>&1"), 0);
    const std::vector<std::uint8_t> text = tools::read_file(out);
    return std::string(text.begin(), text.end());
  }

  // Declared before images because workspace_with takes it: members are built in this order and
  // destroyed in reverse.
  HandWorker worker;
  ImagesWorkspace images = testing::workspace_with(worker);
  testing::LossyFakeCodecs codecs;
  core::MessageLog log;
};

TEST_F(ReplaceContentTest, ASecondPaintKeepsTheFirstUnpaintedPixels) {
  const std::uint64_t id = open("t.png", testing::png_file(4, 4));
  const SharedBytes unpainted = entry(id).source_pixels;
  const SharedBytes file = entry(id).file_bytes;
  // Two rounds matter. In the second the image is already painted, so taking before_pixels from
  // the current source_pixels would give the first colour, 0x102030, instead of the opened
  // picture.
  for (std::uint32_t colour : {0x102030FFu, 0x405060FFu}) {
    const auto pixels = testing::rgba_image(4, 4, [&](auto, auto) { return colour; });
    ASSERT_TRUE(apply_painted_pixels(images, id, pixels, 4, 4, true, codecs));
    EXPECT_EQ(entry(id).before_pixels, unpainted);
    EXPECT_EQ(*entry(id).source_pixels, pixels);
    // The paint goes to source_pixels and painted_bytes, while the opened file stays as it was.
    EXPECT_EQ(entry(id).file_bytes, file);
  }
  EXPECT_TRUE(entry(id).painted_bytes);

  // New file bytes make it unpainted again, sized to the new content.
  ASSERT_TRUE(replace_image_bytes(images, id, testing::png_file(6, 3), codecs));
  EXPECT_FALSE(entry(id).painted_bytes);
  EXPECT_FALSE(entry(id).before_pixels);
  EXPECT_EQ(entry(id).settings.resize.width, 6);
  EXPECT_EQ(entry(id).settings.resize.height, 3);

  // Taken after the successful replacement, so the comparison below covers the failed one alone.
  const std::uint64_t revision = images.source_revision;
  EXPECT_EQ(replace_image_bytes(images, id, testing::shared({1, 2, 3}), codecs).ok(), false);
  EXPECT_EQ(images.source_revision, revision);  // a failure moves nothing
  close_image(images, id);
  EXPECT_EQ(replace_image_bytes(images, id, testing::png_file(2, 2), codecs).error(), "that image is no longer open");
  // Empty 0×0 pixels still give the message about the closed image, not one about their size.
  EXPECT_EQ(apply_painted_pixels(images, id, {}, 0, 0, true, codecs).error(), "that image is no longer open in Images");
}

TEST_F(ReplaceContentTest, APaintWithinAnIndexedPalettesColoursStaysIndexed) {
  ASSERT_TRUE(tools::have_tool("pngcheck")) << "pngcheck comes from scripts/install-deps.sh";
  const std::uint64_t id = open("ix.png", testing::indexed_png(8, 8, 16));
  std::vector<std::uint8_t> pixels = *entry(id).source_pixels;
  std::memcpy(pixels.data(), pixels.data() + 4, 4);  // the second palette colour painted on the first pixel
  ASSERT_TRUE(apply_painted_pixels(images, id, pixels, 8, 8, true, codecs));
  EXPECT_NE(pngcheck_kind(entry(id).painted_bytes).find("palette"), std::string::npos);

  // Bytes 0 to 2 are red, green and blue; the alpha in byte 3 stays. One pixel outside the palette
  // is enough to make the whole file truecolour with alpha.
  pixels[0] = 1, pixels[1] = 2, pixels[2] = 250;  // a colour the palette lacks
  ASSERT_TRUE(apply_painted_pixels(images, id, pixels, 8, 8, true, codecs));
  EXPECT_NE(pngcheck_kind(entry(id).painted_bytes).find("RGB+alpha"), std::string::npos);
}

TEST_F(ReplaceContentTest, AnExposureConversionRemakesTheViewFromTheFloats) {
  // 2 × 2 flat RGBE pixels spanning dark to over-white.
  std::string hdr = "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 2 +X 2\n";
  // An RGBE channel is mantissa × 2^(exponent − 136): 200 with exponent 126 is about 0.195, 128
  // with 128 is 0.5. Times 4, the first pixel stays below 0.0031308, on the straight part of the
  // sRGB curve, the second falls on the power part, and the third reaches 2.0 and is clipped.
  const unsigned char rgbe[4][4] = {{10, 20, 40, 120}, {200, 100, 50, 126}, {128, 128, 128, 128}, {255, 30, 0, 129}};
  // Rows of 2 pixels are below the 8 that run-length coded scanlines need, so the pixels can be
  // stored flat.
  for (const auto& p : rgbe) hdr.append(reinterpret_cast<const char*>(p), 4);
  const std::uint64_t id = open("sky.hdr", testing::shared({hdr.begin(), hdr.end()}));
  ASSERT_TRUE(entry(id).hdr);
  // The exposure is in stops: 2 stops are a factor of 2² = 4, the 4.0 in the Python script below.
  ASSERT_TRUE(convert_hdr_image(images, id, 2.0f, codecs));
  EXPECT_EQ(entry(id).exposure, 2.0f);
  ASSERT_TRUE(entry(id).hdr);

  const auto dir = tools::scratch_dir("replace_content_exposure");
  // Read after the conversion: the floats must still be there, and the script works out the
  // expected view from them independently.
  const std::vector<float>& floats = entry(id).hdr->data;
  tools::write_file(dir / "f.bin", {reinterpret_cast<const std::uint8_t*>(floats.data()),
                                    reinterpret_cast<const std::uint8_t*>(floats.data() + floats.size())});
  tools::write_text(dir / "srgb.py", R"(import sys, numpy as np
f = np.fromfile(sys.argv[1], dtype=np.float32).reshape(-1, 4)[:, :3] * 4.0
c = np.clip(f, 0.0, 1.0)
s = np.where(c <= 0.0031308, 12.92 * c, 1.055 * np.power(c, 1 / 2.4) - 0.055)
np.round(s * 255).astype(np.uint8).tofile(sys.argv[2])
)");
  ASSERT_EQ(tools::run(std::string(tools::kPython) + " " + (dir / "srgb.py").string() + " " + (dir / "f.bin").string() +
                       " " + (dir / "s.bin").string()),
            0)
      << "numpy comes from scripts/install-deps.sh";
  const std::vector<std::uint8_t> expected = tools::read_file(dir / "s.bin");
  const std::vector<std::uint8_t>& got = *entry(id).source_pixels;
  ASSERT_EQ(expected.size(), 4u * 3);
  // The script drops alpha, so its pixels are 3 bytes apart and the view's are 4: pixel 2, green,
  // is got[9] against expected[7]. The tolerance of 1 allows for rounding.
  for (std::size_t p = 0; p < 4; ++p)
    for (std::size_t c = 0; c < 3; ++c)
      EXPECT_NEAR(got[p * 4 + c], expected[p * 3 + c], 1) << "pixel " << p << " channel " << c;

  const std::uint64_t png = open("p.png", testing::png_file(2, 2));
  const SharedBytes before = entry(png).file_bytes;
  EXPECT_EQ(convert_hdr_image(images, png, 2.0f, codecs).error(), "That image is not HDR.");
  EXPECT_EQ(entry(png).file_bytes, before);
}

TEST_F(ReplaceContentTest, ASentResultReplacesItsImageWhileOpen) {
  const auto red = testing::rgba_image(2, 2, [](auto, auto) { return 0xFF0000FFu; });
  const auto first = send_rgba_to_images(images, std::nullopt, "cube.png", red, 2, 2, codecs, log);
  ASSERT_TRUE(first);
  EXPECT_EQ(images.selection, *first);
  // Cleared so that the check after the second send shows that sending again selects the image,
  // not that it was still selected.
  images.selection.reset();

  const auto again = send_rgba_to_images(images, *first, "cube-2.png", red, 2, 2, codecs, log);
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, *first);
  EXPECT_EQ(entry(*first).name, "cube-2.png");
  EXPECT_EQ(images.selection, *first);
  EXPECT_EQ(images.entries.size(), 1u);

  close_image(images, *first);
  // The id of a closed image is not revived: the send succeeds as if no id had been given and
  // makes a new entry.
  const auto fresh = send_rgba_to_images(images, *first, "cube-3.png", red, 2, 2, codecs, log);
  ASSERT_TRUE(fresh);
  EXPECT_NE(*fresh, *first);
  EXPECT_EQ(images.selection, *fresh);
}

}  // namespace
}  // namespace vantolin::ui
