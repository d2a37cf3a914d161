// The separable filters against ImageMagick and PIL on a generated opaque photo.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "vantolin-core/tests/photo_image.h"
#include "vantolin-core/image/resample/resample.h"
#include "vantolin-core/tests/interop_tools.h"

namespace vantolin::core {
namespace {

using namespace testing;
using Bytes = std::vector<std::uint8_t>;

// PIL resizes ARGV's raw RGBA once per filter name; PIL rounds to bytes between its two passes.
const char* kPilResize = R"PY(
import sys
from PIL import Image
src, w, h, dw, dh = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5])
im = Image.frombytes('RGBA', (w, h), open(src, 'rb').read())
for name in sys.argv[6:]:
    out = im.resize((dw, dh), getattr(Image, name))
    open(src + '.' + name, 'wb').write(out.tobytes())
)PY";

// Maps bytes 0..255 to floats 0..1 and copies colour without multiplying it by alpha, which is
// right only while every alpha is 255.
RgbaPlane opaque_plane(const Bytes& rgba, std::uint64_t w, std::uint64_t h) {
  RgbaPlane p{std::vector<float>(rgba.size()), w, h};
  for (std::size_t i = 0; i < rgba.size(); ++i) p.values[i] = float(rgba[i] / 255.0);
  return p;
}

Bytes to_bytes(const RgbaPlane& p) {
  Bytes out(p.values.size());
  for (std::size_t i = 0; i < out.size(); ++i) {
    // Cubic and Lanczos kernels have negative lobes, so a sample beside a sharp edge can land
    // below 0 or above 1. Clamping comes first because converting an out-of-range double to a byte
    // is undefined.
    const double v = std::clamp(double(p.values[i]), 0.0, 1.0) * 255;
    // Rounds half up: 127.5 has floor 127 and fraction 0.5, giving 128. The top value is exactly
    // 255 with no fraction, so the added 1 cannot overflow the byte.
    out[i] = std::uint8_t(std::floor(v) + (v - std::floor(v) >= 0.5 ? 1 : 0));
  }
  return out;
}

struct Agreement {
  double mean = 0;    // mean |difference| in levels over every colour sample
  double within = 0;  // share of colour samples within one level
};

// ImageMagick's own 8-bit output truncates; its 16-bit output, rounded here, is the fair yardstick.
Bytes levels_of_16_bit(const Bytes& lsb16) {
  Bytes out(lsb16.size() / 2);
  for (std::size_t i = 0; i < out.size(); ++i) {
    // Low byte first, matching the "-endian LSB" in the ImageMagick command.
    const unsigned v = lsb16[i * 2] | unsigned(lsb16[i * 2 + 1]) << 8;
    // A level L is 257 × L in 16 bits. For example 128 gives 513 / 514 = 0, 129 gives 515 / 514 =
    // 1, and 65535 gives 255.
    out[i] = std::uint8_t((v * 2 + 257) / 514);  // v / 257 rounded half up
  }
  return out;
}

Agreement compare(const Bytes& ours, const Bytes& theirs) {
  Agreement a;
  std::size_t n = 0, near = 0;
  double sum = 0;
  for (std::size_t i = 0; i < ours.size() && i < theirs.size(); ++i) {
    // Skips alpha: it is constant in an opaque photo, so counting it would flatter both figures.
    if (i % 4 == 3) continue;
    const int d = std::abs(int(ours[i]) - int(theirs[i]));
    sum += d;
    near += d <= 1;
    ++n;
  }
  // With no samples, as when a tool's output is empty, the mean is huge and the share 0, so both
  // bounds in the test fail instead of passing on nothing.
  a.mean = n ? sum / double(n) : 1e9;
  a.within = n ? double(near) / double(n) : 0;
  return a;
}

struct Filter {
  ResampleKernel kernel;
  const char* magick;
  const char* pil;
};
// Cases keep pointers into this array, so it has to outlive the whole test run.
const Filter kFilters[] = {{ResampleKernel::triangle(), "Triangle", "BILINEAR"},
                           {ResampleKernel::cubic(0, 0.5), "Catrom", "BICUBIC"},
                           {ResampleKernel::lanczos(3), "Lanczos", "LANCZOS"}};

struct Resize {
  std::uint32_t from, to;
  const Filter* filter;
};

std::vector<Resize> resizes() {
  std::vector<Resize> out;
  // Shrinks by exactly 4, shrinks by about 3.003, and enlarges by 3; with three filters each that
  // makes nine cases. Only the first pair names its type, which the others take on.
  for (const auto& [from, to] : {std::pair{2048u, 512u}, {1000u, 333u}, {512u, 1536u}}) {
    for (const Filter& f : kFilters) out.push_back({from, to, &f});
  }
  return out;
}

// One size and filter a case: each is a full resample of a large photo, slow in the sanitizer
// builds.
class ResampleInterop : public ::testing::TestWithParam<Resize> {};

// Writes one raw photo to disk, lets the tools and our filter resize the same bytes, then compares
// the results as 8-bit levels. PIL takes part only when shrinking, so the enlarging cases rest on
// ImageMagick alone.
TEST_P(ResampleInterop, SeparableFiltersAgreeWithImageMagickAndPil) {
  ASSERT_TRUE(have_tool("convert")) << "ImageMagick missing: run scripts/install-deps.sh";
  ASSERT_TRUE(have_pil()) << "PIL missing: run scripts/install-deps.sh";
  const fs::path dir = scratch_dir("resample-interop");
  write_text(dir / "resize.py", kPilResize);
  const Resize size = GetParam();
  const Filter& f = *size.filter;
  const bench::RgbaImage photo = bench::photo_like(size.from, size.from, size.from);
  const fs::path src = dir / ("photo" + std::to_string(size.from) + ".rgba");
  write_file(src, photo.pixels);
  const bool downscale = size.to < size.from;
  if (downscale) {
    // The script writes its result beside the source as the source path, a dot and the filter
    // name; the PIL comparison below reads that same path.
    const std::string cmd = std::string(kPython) + " '" + (dir / "resize.py").string() + "' '" + src.string() + "' " +
                            std::to_string(size.from) + " " + std::to_string(size.from) + " " +
                            std::to_string(size.to) + " " + std::to_string(size.to) + " " + f.pil;
    ASSERT_EQ(run(cmd), 0) << cmd;
  }
  const RgbaPlane plane = opaque_plane(photo.pixels, size.from, size.from);
  const std::string dims = std::to_string(size.to) + "x" + std::to_string(size.to);
  const fs::path magick_out = dir / ("magick-" + std::string(f.magick) + ".rgba");
  // Raw RGBA has no header, so "-size" and the first "-depth" describe the input, while the second
  // "-depth" sets the output. The "!" forces the exact size.
  const std::string cmd = "convert -size " + std::to_string(size.from) + "x" + std::to_string(size.from) +
                          " -depth 8 'rgba:" + src.string() + "' -filter " + f.magick + " -resize " + dims +
                          "! -depth 16 -endian LSB 'rgba:" + magick_out.string() + "'";
  ASSERT_EQ(run(cmd), 0) << cmd;
  const Bytes ours = to_bytes(resample_separable(plane, size.to, size.to, f.kernel, false));
  // Checked before comparing, because compare() stops at the shorter input.
  ASSERT_EQ(ours.size(), std::size_t(size.to) * size.to * 4);

  const Agreement magick = compare(ours, levels_of_16_bit(read_file(magick_out)));
  std::printf("%4u -> %-4u %-8s ImageMagick: mean |d| %.4f, within 1: %.4f%%\n", size.from, size.to, f.magick,
              magick.mean, magick.within * 100);
  EXPECT_LT(magick.mean, 1.0);
  // At 333 × 333 there are 332667 colour samples, so at most 3326 may be more than one level off.
  EXPECT_GE(magick.within, 0.99);
  if (downscale) {
    const Agreement pil = compare(ours, read_file(src.string() + "." + f.pil));
    std::printf("%4u -> %-4u %-8s PIL:         mean |d| %.4f, within 1: %.4f%%\n", size.from, size.to, f.pil, pil.mean,
                pil.within * 100);
    EXPECT_LT(pil.mean, 1.0) << f.pil;
    EXPECT_GE(pil.within, 0.99) << f.pil;
  }
}

INSTANTIATE_TEST_SUITE_P(Resizes, ResampleInterop, ::testing::ValuesIn(resizes()),
                         [](const ::testing::TestParamInfo<Resize>& info) {
                           // Gives names such as 2048to512_Triangle: googletest accepts only
                           // letters, digits and underscores here, and each name must be unique.
                           return std::to_string(info.param.from) + "to" + std::to_string(info.param.to) + "_" +
                                  info.param.filter->magick;
                         });

}  // namespace
}  // namespace vantolin::core
