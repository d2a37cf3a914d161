// The pipeline's written files against independent tools: PIL reads the PNG and TGA outputs back
// to the pipeline's pixels, pngcheck names their colour type, and ImageMagick finds the same
// automatic crop.
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "vantolin-core/image/encode/encode.h"
#include "vantolin-core/image/pipeline/pipeline.h"
#include "vantolin-core/tests/interop_tools.h"
#include "vantolin-core/tests/pipeline_fixture.h"

namespace vantolin::core {
namespace {

namespace t = testing;
using Bytes = std::vector<std::uint8_t>;

// Writes pipeline results to disk and lets outside programs judge them, so an error shared by the
// project's own writer and reader cannot hide. Sprites go through run_image_pipeline and
// encode_result, the file is saved in a scratch directory, and a shell command writes its findings
// to another file that is read back here. One test compares pixels and colour types, the other the
// crop box. A missing tool fails the test rather than skipping it.
std::string text_of(const t::fs::path& p) {
  const Bytes b = t::read_file(p);
  return std::string(b.begin(), b.end());
}

// PIL's RGBA reading of a file.
Bytes pil_rgba(const t::fs::path& file) {
  const t::fs::path raw = file.string() + ".raw";
  const std::string script =
      "import sys; from PIL import Image; "
      "open(sys.argv[2], 'wb').write(Image.open(sys.argv[1]).convert('RGBA').tobytes())";
  // The script stands in double quotes for the shell, so it may use only single quotes inside; the
  // paths are single-quoted and must not contain that character.
  EXPECT_EQ(t::run(std::string(t::kPython) + " -c \"" + script + "\" '" + file.string() + "' '" + raw.string() + "'"),
            0);
  return t::read_file(raw);
}

TEST(EncodeInterop, PngAndTgaOutputsReadBackInPil) {
  ASSERT_TRUE(t::have_pil()) << "Debian's python3-pil comes from scripts/install-deps.sh";
  ASSERT_TRUE(t::have_tool("pngcheck")) << "pngcheck comes from scripts/install-deps.sh";
  const auto dir = t::scratch_dir("encode-interop");
  const t::Sprite sprite = t::soft_disc(48, 40, 7);
  struct Case {
    const char* name;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*set)(Settings&);
    const char* png_description;
    const char* pngcheck;  // the IHDR line's colour words
    const char* tga_description;
  };
  // The first two cases both give an indexed PNG but differ in TGA: the opaque alpha mode is what
  // allows a colour-mapped file there.
  const Case cases[] = {
      {"indexed", [](Settings&) {}, "indexed PNG, level 9", "8-bit palette", "true-colour TGA, RLE"},
      {"indexed-opaque",
       [](Settings& s) {
         s.alpha.mode = AlphaMode::Opaque;
         s.palette.size = 40;
       },
       "indexed PNG, level 9", "8-bit palette", "colour-mapped TGA, RLE"},
      {"rgba", [](Settings& s) { s.palette.enabled = false; }, "RGBA PNG, level 9", "32-bit RGB+alpha",
       "true-colour TGA, RLE"},
      {"sdf-plane",
       [](Settings& s) {
         s.sdf.enabled = true;
         s.sdf.output = SdfOutput::Plane;
         s.crop.enabled = true;
       },
       "RGBA PNG, level 9", "32-bit RGB+alpha", "true-colour TGA, RLE"},
  };
  const t::FakeCodecs codecs;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Settings s;
    c.set(s);
    PipelineCache cache(sprite.rgba, sprite.width, sprite.height);
    auto run = run_image_pipeline(cache, s);
    ASSERT_TRUE(run.ok());
    for (ImageFormat format : {ImageFormat::Png, ImageFormat::Tga}) {
      auto out = encode_result(encode_input_of(*run), format, s.output, codecs);
      ASSERT_TRUE(out.ok()) << out.error();
      ASSERT_TRUE(out->bytes);
      const bool png = format == ImageFormat::Png;
      EXPECT_EQ(out->description, png ? c.png_description : c.tga_description);
      const auto file = dir / (std::string(c.name) + (png ? ".png" : ".tga"));
      t::write_file(file, *out->bytes);
      // The reference is the run's own image, so the crop and the palette reduction are already in
      // it and only the file writing is under test.
      EXPECT_EQ(pil_rgba(file), *run->image);
      if (png) {
        const auto report = dir / (std::string(c.name) + ".pngcheck");
        ASSERT_EQ(t::run("pngcheck -v '" + file.string() + "' > '" + report.string() + "' 2>&1"), 0);
        EXPECT_NE(text_of(report).find(c.pngcheck), std::string::npos) << text_of(report);
      }
    }
  }
}

// Sprites on a clear ground: a few blobs of random alpha (some barely visible), corners clear.
Bytes random_sprite(std::mt19937& rng, std::uint32_t w, std::uint32_t h) {
  Bytes px(std::size_t{w} * h * 4, 0);
  std::uniform_int_distribution<int> blobs(1, 4), alpha(1, 255), coin(0, 3);
  // The upper radius must not fall below 0.5, so both sides need to be at least 2; the caller
  // draws them from 3, which gives 0.75.
  std::uniform_real_distribution<double> fx(0, w), fy(0, h), radius(0.5, std::min(w, h) / 4.0);
  for (int b = blobs(rng); b > 0; --b) {
    const double cx = fx(rng), cy = fy(rng), r = radius(rng);
    // About one blob in four gets alpha 1, the faintest value that still counts as visible at a
    // threshold of 0.
    const std::uint8_t a = coin(rng) == 0 ? 1 : std::uint8_t(alpha(rng));
    for (std::uint32_t y = 0; y < h; ++y) {
      for (std::uint32_t x = 0; x < w; ++x) {
        if (std::hypot(x + 0.5 - cx, y + 0.5 - cy) <= r) {
          std::uint8_t* p = &px[(std::size_t{y} * w + x) * 4];
          p[0] = std::uint8_t(x * 5);
          p[1] = std::uint8_t(y * 7);
          p[2] = 90;
          p[3] = a;
        }
      }
    }
  }
  // ImageMagick trims against the corner colours, so the corners must be background. For a 5×4
  // sprite these are pixels 0, 4, 15 and 19.
  for (std::size_t corner : {std::size_t{0}, std::size_t{w - 1}, std::size_t{(h - 1) * w}, std::size_t{h * w - 1}}) {
    std::fill_n(px.begin() + std::ptrdiff_t(corner * 4), 4, 0);
  }
  return px;
}

TEST(EncodeInterop, AutoCropMatchesImageMagicksTrimBox) {
  ASSERT_TRUE(t::have_tool("convert")) << "ImageMagick comes from scripts/install-deps.sh";
  const auto dir = t::scratch_dir("crop-interop");
  std::mt19937 rng(23);
  std::uniform_int_distribution<std::uint32_t> side(3, 70);
  const t::FakeCodecs codecs;
  int compared = 0;
  for (int i = 0; i < 40; ++i) {
    const std::uint32_t w = side(rng), h = side(rng);
    const Bytes px = random_sprite(rng, w, h);
    Settings s;
    s.palette.enabled = false;
    s.crop.enabled = true;
    s.crop.margin = 0;
    s.crop.alphaThreshold = 0;
    PipelineCache cache(px, w, h);
    auto run = run_image_pipeline(cache, s);
    ASSERT_TRUE(run.ok());
    // Nothing is left to trim in a fully clear sprite, so there is no box to compare.
    if (run->crop.state == CropState::Empty) continue;  // every blob fell on a corner
    // ImageMagick needs the uncropped picture, or its offsets would be relative to an image
    // already cut.
    PipelineCache whole(px, w, h);
    Settings uncut = s;
    uncut.crop.enabled = false;
    auto full = run_image_pipeline(whole, uncut);
    auto file = encode_result(encode_input_of(*full), ImageFormat::Png, s.output, codecs);
    ASSERT_TRUE(file.ok() && file->bytes);
    const auto in = dir / ("sprite" + std::to_string(i) + ".png");
    const auto box = dir / ("sprite" + std::to_string(i) + ".txt");
    t::write_file(in, *file->bytes);
    // The alpha becomes a black and white mask, white wherever alpha is above 0, and %@ prints
    // that mask's trim box as width x height + x + y.
    ASSERT_EQ(t::run("convert '" + in.string() + "' -alpha extract -threshold 0 -format %@ info: > '" + box.string() +
                     "' 2>/dev/null"),
              0);
    const CropBox& b = run->crop;
    std::ostringstream ours;
    ours << b.width << "x" << b.height << "+" << b.x << "+" << b.y;
    EXPECT_EQ(ours.str(), text_of(box)) << w << "x" << h << " sprite " << i;
    ++compared;
  }
  // Skipped sprites do not count, so this keeps the test from passing on too few comparisons: at
  // most 10 of the 40 may be empty.
  EXPECT_GE(compared, 30);
}

}  // namespace
}  // namespace vantolin::core
