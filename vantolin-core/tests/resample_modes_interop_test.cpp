// Nearest, the box shrink, coverage and linear light against ImageMagick and PIL, through the
// pipeline's own conversions from and back to straight RGBA8.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "vantolin-core/image/pipeline/stage_ops.h"
#include "vantolin-core/image/resample/resample.h"
#include "vantolin-core/tests/interop_tools.h"
#include "vantolin-core/tests/photo_image.h"

namespace vantolin::core {
namespace {

using namespace testing;
using Bytes = std::vector<std::uint8_t>;

struct Size {
  std::uint32_t w, h;
};

std::string dims(Size s) { return std::to_string(s.w) + "x" + std::to_string(s.h); }

// PIL resizes raw RGBA with one filter; for RGBA it works on 8-bit premultiplied colour.
const char* kPilResize = R"PY(
import sys
from PIL import Image
src, w, h, dw, dh, name, dst = sys.argv[1:8]
im = Image.frombytes('RGBA', (int(w), int(h)), open(src, 'rb').read())
open(dst, 'wb').write(im.resize((int(dw), int(dh)), getattr(Image, name)).tobytes())
)PY";

Bytes pil_resize(const fs::path& dir, const fs::path& src, Size from, Size to, const std::string& filter) {
  write_text(dir / "resize.py", kPilResize);
  const fs::path out = dir / ("pil-" + filter + ".rgba");
  const std::string cmd = std::string(kPython) + " '" + (dir / "resize.py").string() + "' '" + src.string() + "' " +
                          std::to_string(from.w) + " " + std::to_string(from.h) + " " + std::to_string(to.w) + " " +
                          std::to_string(to.h) + " " + filter + " '" + out.string() + "'";
  EXPECT_EQ(run(cmd), 0) << cmd;
  return read_file(out);
}

// ImageMagick between 8-bit raw RGBA in and `out_depth`-bit raw RGBA out, with `ops` between.
Bytes magick(const fs::path& src, Size from, const std::string& ops, const fs::path& out, int out_depth) {
  const std::string cmd = "convert -size " + dims(from) + " -depth 8 'rgba:" + src.string() + "' " + ops + " -depth " +
                          std::to_string(out_depth) + " -endian LSB 'rgba:" + out.string() + "'";
  EXPECT_EQ(run(cmd), 0) << cmd;
  return read_file(out);
}

using Levels = std::vector<double>;

// ImageMagick's 8-bit output truncates; its 16-bit output, as levels with their fraction, is the
// fair yardstick (rounding it to bytes would add its own ties).
Levels levels_of_16_bit(const Bytes& lsb16) {
  Levels out(lsb16.size() / 2);
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = (lsb16[i * 2] | unsigned(lsb16[i * 2 + 1]) << 8) / 257.0;
  return out;
}

Levels levels_of_bytes(const Bytes& bytes) { return Levels(bytes.begin(), bytes.end()); }

// A photo whose coverage varies: a soft vignette, a hard-edged hole and a fully clear corner; a
// band of one-pixel black and white checks, where linear light and sRGB averages part most.
Bytes photo_with_coverage(Size s) {
  Bytes px = bench::photo_like(s.w, s.h, 11).pixels;
  for (std::uint32_t y = 0; y < s.h; ++y)
    for (std::uint32_t x = 0; x < s.w; ++x) {
      if (y * 5 >= s.h * 3 && y * 5 < s.h * 4)
        std::fill_n(&px[(std::size_t(y) * s.w + x) * 4], 3, std::uint8_t((x + y) % 2 ? 255 : 0));
      const double u = (x + 0.5) / s.w - 0.5, v = (y + 0.5) / s.h - 0.5;
      double a = std::clamp(1.3 - 2.2 * std::hypot(u, v), 0.0, 1.0);
      if (std::hypot(u - 0.15, v + 0.1) < 0.12) a = 0.15;
      if (u < -0.35 && v < -0.35) a = 0;
      px[(std::size_t(y) * s.w + x) * 4 + 3] = std::uint8_t(std::lround(a * 255));
    }
  return px;
}

// Per colour sample the premultiplied value c·a/255 (straight colour means little where alpha is
// tiny), and alpha itself, in levels of 0..255.
struct Agreement {
  double mean = 0;    // mean |difference| in levels
  double within = 0;  // share of samples within one level
  int worst = 0;      // the largest difference, rounded up to whole levels
};

Agreement compare_premultiplied(const Bytes& ours, const Levels& theirs) {
  Agreement a;
  std::size_t n = 0, near = 0;
  double sum = 0;
  for (std::size_t p = 0; p + 3 < ours.size() && p + 3 < theirs.size(); p += 4) {
    for (int c = 0; c < 4; ++c) {
      const double x = c == 3 ? ours[p + 3] : ours[p + c] * (ours[p + 3] / 255.0);
      const double y = c == 3 ? theirs[p + 3] : theirs[p + c] * (theirs[p + 3] / 255.0);
      const double d = std::fabs(x - y);
      sum += d;
      near += d <= 1.0 + 1e-9;
      a.worst = std::max(a.worst, int(std::ceil(d - 1e-9)));
      ++n;
    }
  }
  a.mean = n ? sum / double(n) : 1e9;
  a.within = n ? double(near) / double(n) : 0;
  return a;
}

// Opaque pixels whose bytes name their source position, so every picked pixel can be told apart.
Bytes position_image(Size s) {
  Bytes px(std::size_t(s.w) * s.h * 4);
  for (std::uint32_t y = 0; y < s.h; ++y)
    for (std::uint32_t x = 0; x < s.w; ++x) {
      std::uint8_t* p = &px[(std::size_t(y) * s.w + x) * 4];
      p[0] = std::uint8_t(x), p[1] = std::uint8_t(y), p[2] = std::uint8_t((x >> 8) | (y >> 8) << 4), p[3] = 255;
    }
  return px;
}

std::array<unsigned, 2> picked(const std::uint8_t* p) {
  return {p[0] | (p[2] & 15u) << 8, p[1] | unsigned(p[2] >> 4) << 8};
}

// Picks that differ where they may not. Ours takes (x + 0.5) × width / dst_w as the exact sum
// gives it; the tools multiply by a rounded width / dst_w first, so where the exact position is a
// whole number they land just below it and take the pixel before. Only those may differ.
std::string picks_differing(const Bytes& ours, const Bytes& theirs, Size from, Size to) {
  if (ours.size() != theirs.size()) return "sizes differ";
  auto allowed = [](unsigned o, unsigned t, std::uint64_t x, std::uint64_t src, std::uint64_t dst) {
    return o == t || ((2 * x + 1) * src % (2 * dst) == 0 && o == (2 * x + 1) * src / (2 * dst) && t + 1 == o);
  };
  std::string out;
  std::size_t count = 0;
  for (std::size_t i = 0; i < ours.size() / 4; ++i) {
    const auto a = picked(&ours[i * 4]), b = picked(&theirs[i * 4]);
    if (allowed(a[0], b[0], i % to.w, from.w, to.w) && allowed(a[1], b[1], i / to.w, from.h, to.h)) continue;
    if (++count <= 4)
      out += "(" + std::to_string(i % to.w) + ", " + std::to_string(i / to.w) + "): ours (" + std::to_string(a[0]) +
             ", " + std::to_string(a[1]) + "), theirs (" + std::to_string(b[0]) + ", " + std::to_string(b[1]) + ") ";
  }
  return count ? std::to_string(count) + " differ: " + out : "";
}

TEST(ResampleModesInterop, NearestPicksThePixelsPilAndImageMagickPick) {
  ASSERT_TRUE(have_tool("convert")) << "ImageMagick missing: run scripts/install-deps.sh";
  ASSERT_TRUE(have_pil()) << "PIL missing: run scripts/install-deps.sh";
  const fs::path dir = scratch_dir("resample-nearest-interop");
  const struct {
    Size from, to;
  } cases[] = {{{300, 200}, {97, 61}}, {{64, 48}, {200, 150}}, {{301, 7}, {300, 7}},
               {{13, 13}, {5, 5}},     {{4, 3}, {3, 7}},       {{1000, 10}, {333, 30}}};
  for (const auto& c : cases) {
    const Bytes px = position_image(c.from);
    const fs::path src = dir / ("positions-" + dims(c.from) + ".rgba");
    write_file(src, px);
    const Bytes ours =
        plane_to_rgba8(resample_plane_nearest(rgba8_to_plane(px, c.from.w, c.from.h, false), c.to.w, c.to.h), false);
    ASSERT_EQ(ours.size(), std::size_t(c.to.w) * c.to.h * 4);
    const Bytes pil = pil_resize(dir, src, c.from, c.to, "NEAREST");
    const Bytes im = magick(src, c.from, "-sample " + dims(c.to) + "!", dir / "magick-sample.rgba", 8);
    EXPECT_EQ(picks_differing(ours, pil, c.from, c.to), "") << "PIL, " << dims(c.from) << " to " << dims(c.to);
    EXPECT_EQ(picks_differing(ours, im, c.from, c.to), "") << "ImageMagick, " << dims(c.from) << " to " << dims(c.to);
  }
}

// The integer box shrink is each k × k block's mean: ImageMagick's box filter at a whole factor
// reads exactly those pixels, and so does PIL's (which rounds to bytes between its two passes).
TEST(ResampleModesInterop, BoxShrinkIsTheBlockMeanPilAndImageMagickTake) {
  ASSERT_TRUE(have_tool("convert")) << "ImageMagick missing: run scripts/install-deps.sh";
  ASSERT_TRUE(have_pil()) << "PIL missing: run scripts/install-deps.sh";
  const fs::path dir = scratch_dir("resample-box-interop");
  const Size from{240, 180};
  const Bytes px = photo_with_coverage(from);
  const fs::path src = dir / "photo.rgba";
  write_file(src, px);
  for (const std::uint32_t k : {2u, 3u, 4u, 5u}) {
    const Size to{from.w / k, from.h / k};
    const SharedPlane plane = std::make_shared<const RgbaPlane>(rgba8_to_plane(px, from.w, from.h, false));
    const Bytes ours = plane_to_rgba8(*box_downscale(plane, k), false);
    ASSERT_EQ(ours.size(), std::size_t(to.w) * to.h * 4);
    const Agreement im = compare_premultiplied(
        ours, levels_of_16_bit(magick(src, from, "-filter Box -resize " + dims(to) + "!", dir / "box.rgba", 16)));
    const Agreement pil = compare_premultiplied(ours, levels_of_bytes(pil_resize(dir, src, from, to, "BOX")));
    std::printf("box %u: ImageMagick mean %.4f worst %d, PIL mean %.4f worst %d\n", k, im.mean, im.worst, pil.mean,
                pil.worst);
    EXPECT_LE(im.worst, 1) << "k " << k;
    EXPECT_LT(im.mean, 0.25) << "k " << k;
    EXPECT_LE(pil.worst, 2) << "k " << k;
    EXPECT_LT(pil.mean, 0.5) << "k " << k;
  }
}

// Colour is weighted by coverage (premultiplied) in both; ImageMagick's "-colorspace RGB" is the
// same linear light as ours. PIL premultiplies in 8 bits, which costs it a level now and then.
TEST(ResampleModesInterop, CoverageAndLinearLightAgreeWithImageMagickAndPil) {
  ASSERT_TRUE(have_tool("convert")) << "ImageMagick missing: run scripts/install-deps.sh";
  ASSERT_TRUE(have_pil()) << "PIL missing: run scripts/install-deps.sh";
  const fs::path dir = scratch_dir("resample-coverage-interop");
  const Size from{320, 240};
  const Bytes px = photo_with_coverage(from);
  const fs::path src = dir / "photo.rgba";
  write_file(src, px);
  const struct {
    ResampleKernel kernel;
    const char* magick;
    const char* pil;  // null where PIL has no such kernel
  } filters[] = {{ResampleKernel::triangle(), "Triangle", "BILINEAR"},
                 {ResampleKernel::cubic(0, 0.5), "Catrom", "BICUBIC"},
                 {ResampleKernel::cubic(1.0 / 3, 1.0 / 3), "Mitchell", nullptr},
                 {ResampleKernel::lanczos(3), "Lanczos", "LANCZOS"}};
  for (const Size to : {Size{101, 77}, Size{560, 420}}) {
    for (const auto& f : filters) {
      Bytes srgb_result;
      for (const bool linear : {false, true}) {
        const Bytes ours = plane_to_rgba8(
            resample_separable(rgba8_to_plane(px, from.w, from.h, linear), to.w, to.h, f.kernel, false), linear);
        // Linear light must change the result by more than the tools disagree with us.
        if (linear) EXPECT_GT(compare_premultiplied(ours, levels_of_bytes(srgb_result)).mean, 1.0) << f.magick;
        srgb_result = ours;
        const std::string resize = std::string("-filter ") + f.magick + " -resize " + dims(to) + "!";
        const std::string ops = linear ? "-colorspace RGB " + resize + " -colorspace sRGB" : resize;
        const Agreement im =
            compare_premultiplied(ours, levels_of_16_bit(magick(src, from, ops, dir / "magick.rgba", 16)));
        std::printf("%s -> %s %-8s %s ImageMagick: mean %.4f within 1 %.3f%% worst %d\n", dims(from).c_str(),
                    dims(to).c_str(), f.magick, linear ? "linear" : "sRGB  ", im.mean, im.within * 100, im.worst);
        EXPECT_LT(im.mean, 0.25) << f.magick << (linear ? " linear " : " sRGB ") << dims(to);
        EXPECT_GE(im.within, 0.99) << f.magick << (linear ? " linear " : " sRGB ") << dims(to);
        if (f.pil && !linear && to.w < from.w) {
          const Agreement pil = compare_premultiplied(ours, levels_of_bytes(pil_resize(dir, src, from, to, f.pil)));
          std::printf("%s -> %s %-8s sRGB   PIL:         mean %.4f within 1 %.3f%% worst %d\n", dims(from).c_str(),
                      dims(to).c_str(), f.pil, pil.mean, pil.within * 100, pil.worst);
          EXPECT_LT(pil.mean, 0.5) << f.pil;
          EXPECT_GE(pil.within, 0.97) << f.pil;
        }
      }
    }
  }
}

// The radial Lanczos against ImageMagick's elliptical resampling with a sinc-windowed sinc (its
// own default there is a jinc), edges clamped or wrapped (its "Edge" and "Tile" virtual pixels).
// "-distort Resize" reads "Edge" whatever the virtual pixels, so wrapping takes the same scale as a
// distortion about the image's corner ("SRT"), which agrees as well overall but not at a few
// pixels of the hole's rim where the radial lobes take alpha below 0 (ours and "Resize" give 0
// there, "SRT" keeps the hole's alpha). Enlarging, ImageMagick's footprint keeps a little more
// than ours at the hole's hard edges.
TEST(ResampleModesInterop, RadialLanczosAgreesWithImageMagicksEllipticalSinc) {
  ASSERT_TRUE(have_tool("convert")) << "ImageMagick missing: run scripts/install-deps.sh";
  const fs::path dir = scratch_dir("resample-radial-interop");
  const Size from{320, 240};
  const Bytes px = photo_with_coverage(from);
  const fs::path src = dir / "photo.rgba";
  write_file(src, px);
  const RgbaPlane plane = rgba8_to_plane(px, from.w, from.h, false);
  for (const Size to : {Size{101, 77}, Size{160, 120}, Size{560, 420}}) {
    for (const bool wrap : {false, true}) {
      const Bytes ours =
          plane_to_rgba8(resample_non_separable(plane, to.w, to.h, ResampleKernel::lanczos(3), wrap), false);
      char scale[96];
      std::snprintf(scale, sizeof scale, "'0,0 %.17g,%.17g 0 0,0'", double(to.w) / from.w, double(to.h) / from.h);
      const std::string ops = std::string(wrap ? "-virtual-pixel Tile" : "-virtual-pixel Edge") +
                              " -filter Lanczos -define filter:filter=Sinc -define filter:window=Sinc"
                              " -define filter:lobes=3 " +
                              (wrap ? "-define distort:viewport=" + dims(to) + "+0+0 -distort SRT " + scale
                                    : "-distort Resize " + dims(to) + "!");
      const Agreement im = compare_premultiplied(ours, levels_of_16_bit(magick(src, from, ops, dir / "ewa.rgba", 16)));
      std::printf("radial %s -> %s %s ImageMagick: mean %.4f within 1 %.3f%% worst %d\n", dims(from).c_str(),
                  dims(to).c_str(), wrap ? "wrap " : "clamp", im.mean, im.within * 100, im.worst);
      EXPECT_LT(im.mean, 0.25) << dims(to) << (wrap ? " wrap" : " clamp");
      EXPECT_GE(im.within, to.w < from.w ? 0.99 : 0.95) << dims(to) << (wrap ? " wrap" : " clamp");
    }
  }
}

}  // namespace
}  // namespace vantolin::core
