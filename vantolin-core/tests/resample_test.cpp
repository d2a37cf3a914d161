// Tests of the resampler: kernels, weights, the separable and radial filters, the box pre-shrink,
// blending and alpha de-ringing.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "vantolin-core/image/resample/dering.h"
#include "vantolin-core/image/resample/kernel.h"
#include "vantolin-core/image/resample/resample.h"

namespace vantolin::core {
namespace {

using Pixel = std::array<float, 4>;

// Pixels are asked for row by row, left to right, and stored as four interleaved floats, so pixel
// (x, y) starts at (y * w + x) * 4. That order matters to callers whose function keeps state, such
// as the generator in random_plane.
RgbaPlane plane_of(std::uint64_t w, std::uint64_t h, const std::function<Pixel(std::uint64_t, std::uint64_t)>& f) {
  RgbaPlane p{std::vector<float>(w * h * 4), w, h};
  for (std::uint64_t y = 0; y < h; ++y) {
    // The array returned by f is a temporary, but it lives until the end of this full expression,
    // so its iterator stays valid for the copy.
    for (std::uint64_t x = 0; x < w; ++x) std::copy_n(f(x, y).begin(), 4, p.values.begin() + (y * w + x) * 4);
  }
  return p;
}

// The caller must keep x below the width and y below the height, since nothing is checked here.
// The reference filters pass their indices through edge_index or a min first.
Pixel at(const RgbaPlane& p, std::uint64_t x, std::uint64_t y) {
  Pixel out;
  std::copy_n(p.values.begin() + (y * p.width + x) * 4, 4, out.begin());
  return out;
}

// Premultiplied colour with varied alpha, reproducible.
RgbaPlane random_plane(std::uint64_t w, std::uint64_t h, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> unit(0, 1);
  // Alpha is drawn before the colours, and a braced list evaluates left to right, so one seed
  // gives one fixed sequence of draws. Scaling the colours by alpha keeps them at or below it, as
  // premultiplied pixels need.
  return plane_of(w, h, [&](std::uint64_t, std::uint64_t) {
    const float a = unit(rng);
    return Pixel{unit(rng) * a, unit(rng) * a, unit(rng) * a, a};
  });
}

SharedPlane shared(RgbaPlane p) { return std::make_shared<const RgbaPlane>(std::move(p)); }

// Compares bit patterns instead of using ==, so 0.0 and -0.0 count as different and a NaN matches
// the same NaN. The sizes are compared first, which keeps the index valid for both vectors.
bool same_bits(const RgbaPlane& a, const RgbaPlane& b) {
  if (a.width != b.width || a.height != b.height || a.values.size() != b.values.size()) return false;
  for (std::size_t i = 0; i < a.values.size(); ++i) {
    if (std::bit_cast<std::uint32_t>(a.values[i]) != std::bit_cast<std::uint32_t>(b.values[i])) return false;
  }
  return true;
}

// Checks the kernels at their centre, at zero crossings, between samples and at or past the edge
// of their support. Negative x appears in several rows, so a kernel that forgot to take the
// distance as a magnitude would fail.
TEST(ResampleKernel, Values) {
  struct Case {
    ResampleKernel kernel;
    double x, expected;
  };
  // Lanczos of three lobes at 0.5 is sinc(0.5) * sinc(0.5 / 3). The first factor is sin(pi/2) /
  // (pi/2), whose sine is 1, and the second is sin(pi/6) / (pi/6), giving about 0.608.
  const double sinc_half = (1 / (3.141592653589793 / 2)) * (std::sin(3.141592653589793 / 6) / (3.141592653589793 / 6));
  const Case cases[] = {
      {ResampleKernel::triangle(), 0.25, 0.75},     {ResampleKernel::triangle(), -1, 0},
      {ResampleKernel::cubic(0, 0.5), 0, 1},        {ResampleKernel::cubic(0, 0.5), 1, 0},
      {ResampleKernel::cubic(0, 0.5), 0.5, 0.5625}, {ResampleKernel::cubic(0, 0.5), -1.5, -0.0625},
      {ResampleKernel::cubic(0, 0.5), 2, 0},        {ResampleKernel::cubic(1.0 / 3, 1.0 / 3), 0, 8.0 / 9},
      {ResampleKernel::lanczos(3), 0, 1},           {ResampleKernel::lanczos(3), 0.5, sinc_half},
      {ResampleKernel::lanczos(3), -3, 0},          {ResampleKernel::lanczos(3), 3.5, 0},
      {ResampleKernel::lanczos(2), 1, 0},
  };
  for (const Case& c : cases) {
    // The tolerance is needed because sin of a rounded multiple of pi is not exactly 0, so the
    // zero crossings come out as tiny values.
    EXPECT_NEAR(c.kernel.value(c.x), c.expected, 1e-15) << int(c.kernel.kind) << " at " << c.x;
  }
  EXPECT_EQ(ResampleKernel::triangle().support(), 1);
  EXPECT_EQ(ResampleKernel::cubic(0, 0.5).support(), 2);
  EXPECT_EQ(ResampleKernel::lanczos(4).support(), 4);
}

// Covers indices more than one size away from the range and the most negative 64-bit value. In C++
// the remainder of a negative number is negative or zero: -6 % 5 is -1, which has to become 4,
// while -5 % 5 is 0 and must stay 0 rather than become 5. The minimum, -2^63, leaves 1 modulo 3,
// and it cannot be negated without overflow.
TEST(EdgeIndex, ClampAndWrap) {
  struct Case {
    std::int64_t i;
    std::uint64_t size;
    bool wrap;
    std::uint64_t expected;
  };
  const Case cases[] = {
      {-1, 5, false, 0},
      {-1, 5, true, 4},
      {5, 5, false, 4},
      {5, 5, true, 0},
      {-6, 5, true, 4},
      {-5, 5, true, 0},
      {2, 5, true, 2},
      {12, 5, true, 2},
      {-7, 1, true, 0},
      {std::numeric_limits<std::int64_t>::min(), 3, true, 1},
      {std::numeric_limits<std::int64_t>::min(), 3, false, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(edge_index(c.i, c.size, c.wrap), c.expected) << c.i << " " << c.wrap;
}

// Pins down the weight table on which the separable filters and their plain counterpart rest:
// where the taps start, how many there are and how they are normalised.
TEST(FilterWeights, TapsOfTheTriangleAndNormalisation) {
  // Same size: taps at u - 1, u, u + 1 weighing 0, 1, 0.
  for (const WeightEntry& e : filter_weights(5, 5, ResampleKernel::triangle())) {
    EXPECT_EQ(e.weights, (std::vector<float>{0, 1, 0}));
  }
  EXPECT_EQ(filter_weights(5, 5, ResampleKernel::triangle())[3].start, 2);
  // Half size: four taps from 2u - 1, weighing 1/8, 3/8, 3/8, 1/8.
  const auto half = filter_weights(8, 4, ResampleKernel::triangle());
  for (std::int64_t u = 0; u < 4; ++u) {
    // Output u is centred at source position 2u + 0.5 and the triangle is stretched to a radius of
    // 2, so the taps lie 1.5, 0.5, 0.5 and 1.5 away. Their raw weights 1/4, 3/4, 3/4, 1/4 sum to
    // 2, and dividing by that gives the eighths. For u = 0 the start is -1: entries may point
    // outside the source, and edge_index resolves them when pixels are read.
    EXPECT_EQ(half[u].start, 2 * u - 1);
    EXPECT_EQ(half[u].weights, (std::vector<float>{0.125f, 0.375f, 0.375f, 0.125f}));
  }
  // Any kernel's weights sum to one after normalisation.
  for (const ResampleKernel& k : {ResampleKernel::lanczos(3), ResampleKernel::cubic(0, 0.5)}) {
    for (const WeightEntry& e : filter_weights(7, 19, k)) {
      double sum = 0;
      for (float w : e.weights) sum += w;
      // The stored weights are floats rounded one by one, so their sum can miss 1 by a little even
      // though the normalisation aimed at 1.
      EXPECT_NEAR(sum, 1, 1e-6);
    }
  }
  // Weights that sum to 0 (a kernel of no support) give the middle tap alone.
  const auto none = filter_weights(4, 4, ResampleKernel::lanczos(0));
  EXPECT_EQ(none[2].start, 2);
  EXPECT_EQ(none[2].weights, (std::vector<float>{1}));
}

// The cases the resampler was designed around, one row each.
TEST(Resample, DesignCases) {
  // The name goes into the failure trace and the check does the work. An ASSERT that fails inside
  // a check returns from that lambda alone, so the remaining cases still run.
  struct Case {
    std::string name;
    std::function<void()> check;
  };
  const std::vector<Case> cases = {
      {"1x1 to 3x2 gives the source pixel everywhere",
       [] {
         const RgbaPlane one = plane_of(1, 1, [](auto, auto) { return Pixel{0.3f, 0.6f, 0.9f, 0.7f}; });
         for (const ResampleKernel& k : {ResampleKernel::triangle(), ResampleKernel::cubic(0, 0.5),
                                         ResampleKernel::cubic(1.0 / 3, 1.0 / 3), ResampleKernel::lanczos(3)}) {
           for (const RgbaPlane& out :
                {resample_separable(one, 3, 2, k, false), resample_non_separable(one, 3, 2, k, false)}) {
             // 3 x 2 pixels of four channels make 24 floats. This has to be an ASSERT because the
             // loop below indexes up to 23.
             ASSERT_EQ(out.values.size(), 24u);
             for (std::size_t i = 0; i < 24; ++i) {
               const float v = one.values[i % 4];
               // All taps land on the one source pixel, so the result is that value times weights
               // summing to about 1. Rounding may move it by one float step, and these two bounds
               // allow exactly that much.
               EXPECT_GE(out.values[i], std::nextafter(v, 0.0f));
               EXPECT_LE(out.values[i], std::nextafter(v, 2.0f));
             }
           }
         }
       }},
      {"triangle at the same size is an exact copy",
       [] {
         const RgbaPlane p = random_plane(5, 3, 1);
         // At equal size the outer triangle taps weigh 0 and the middle one 1, so no rounding can
         // creep in and the result is compared by bits.
         EXPECT_TRUE(same_bits(resample_separable(p, 5, 3, ResampleKernel::triangle(), false), p));
         EXPECT_TRUE(same_bits(resample_non_separable(p, 5, 3, ResampleKernel::triangle(), false), p));
       }},
      {"wrap reads the last column at index -1, clamp the first",
       [] {
         const RgbaPlane row = plane_of(4, 1, [](std::uint64_t x, auto) { return Pixel{float(x + 1), 0, 0, 1}; });
         // 1/8 of column -1, 3/8 of 0, 3/8 of 1, 1/8 of 2.
         EXPECT_EQ(at(resample_separable(row, 2, 1, ResampleKernel::triangle(), false), 0, 0)[0], 1.625f);
         EXPECT_EQ(at(resample_separable(row, 2, 1, ResampleKernel::triangle(), true), 0, 0)[0], 2.0f);
       }},
      {"box_downscale of 5x3 by 2 averages columns 0-3 of rows 0-1",
       [] {
         const SharedPlane p = shared(plane_of(5, 3, [](std::uint64_t x, std::uint64_t y) {
           return Pixel{float(10 * x + 100 * y), 1, 0.5f, 1};
         }));
         const SharedPlane out = box_downscale(p, 2);
         // 5 / 2 and 3 / 2 round down, so column 4 and row 2 belong to no full box and are
         // dropped.
         ASSERT_EQ(out->width, 2u);
         ASSERT_EQ(out->height, 1u);
         // The first box holds 0, 10, 100 and 110, which average to 55. The second holds 20, 30,
         // 120 and 130, which average to 75.
         EXPECT_EQ(at(*out, 0, 0), (Pixel{55, 1, 0.5f, 1}));
         EXPECT_EQ(at(*out, 1, 0), (Pixel{75, 1, 0.5f, 1}));
       }},
      {"box_downscale of 1x1 by 4 reads the one pixel, and k <= 1 is the input itself",
       [] {
         const SharedPlane p = shared(plane_of(1, 1, [](auto, auto) { return Pixel{0.2f, 0.4f, 0.6f, 0.8f}; }));
         const SharedPlane out = box_downscale(p, 4);
         // Comparing the shared pointers tests identity and comparing what they point to tests
         // content. A factor of 4 must build a new plane that happens to be equal, while factors
         // of 1 and 0 must hand back the same object without copying.
         EXPECT_NE(out, p);
         EXPECT_EQ(*out, *p);
         EXPECT_EQ(box_downscale(p, 1), p);
         EXPECT_EQ(box_downscale(p, 0), p);
       }},
      {"nearest from 4 to 3 columns reads columns 0, 2 and 3",
       [] {
         const RgbaPlane p = plane_of(4, 2, [](std::uint64_t x, std::uint64_t y) {
           return Pixel{float(x), float(y), 0, 1};
         });
         // Output centres sit 4/3 of a column apart, at 0.67, 2.0 and 3.33 in source units.
         // Rounding down gives 0, 2 and 3, so column 1 is skipped.
         const RgbaPlane out = resample_plane_nearest(p, 3, 2);
         for (std::uint64_t y = 0; y < 2; ++y) {
           EXPECT_EQ(at(out, 0, y), (Pixel{0, float(y), 0, 1}));
           EXPECT_EQ(at(out, 1, y), (Pixel{2, float(y), 0, 1}));
           EXPECT_EQ(at(out, 2, y), (Pixel{3, float(y), 0, 1}));
         }
       }},
      {"blend at 0.45 takes 0.55 of the first and 0.45 of the second; the ends are the inputs",
       [] {
         const SharedPlane a = shared(plane_of(2, 1, [](std::uint64_t x, auto) {
           return Pixel{0, 1, 0.5f, float(x)};
         }));
         const SharedPlane b = shared(plane_of(2, 1, [](std::uint64_t x, auto) {
           return Pixel{1, 0, 0.5f, float(1 - x)};
         }));
         const SharedPlane mix = blend_planes(a, b, 0.45);
         // The two planes hold opposite values in red, green and alpha, so swapping the weights
         // would show at once. Blue is equal in both and must stay put. Index 7 is the alpha of
         // the second pixel, where the first plane has 1 and the second 0.
         EXPECT_FLOAT_EQ(mix->values[0], 0.45f);
         EXPECT_FLOAT_EQ(mix->values[1], 0.55f);
         EXPECT_FLOAT_EQ(mix->values[2], 0.5f);
         EXPECT_FLOAT_EQ(mix->values[3], 0.45f);
         EXPECT_FLOAT_EQ(mix->values[7], 0.55f);
         // At or beyond either end the result is the input pointer itself, so amounts such as 7
         // and -1 behave as 1 and 0 and never extrapolate.
         EXPECT_EQ(blend_planes(a, b, 1), b);
         EXPECT_EQ(blend_planes(a, b, 7), b);
         EXPECT_EQ(blend_planes(a, b, 0), a);
         EXPECT_EQ(blend_planes(a, b, -1), a);
       }},
      {"Lanczos rings past 0..1 at a white-to-clear edge; de-ringing keeps alpha in the source range",
       [] {
         const RgbaPlane edge = plane_of(16, 16, [](std::uint64_t x, auto) {
           return x < 8 ? Pixel{1, 1, 1, 1} : Pixel{0, 0, 0, 0};
         });
         const ResampleKernel k = ResampleKernel::lanczos(3);
         // One size enlarges and the other shrinks, because the kernel footprint stays fixed in
         // the first case and widens in the second.
         for (auto [w, h] : {std::pair{40, 40}, std::pair{6, 5}}) {
           // The plane is taken by value, since dering_coverage changes it in place.
           for (RgbaPlane out :
                {resample_separable(edge, w, h, k, false), resample_non_separable(edge, w, h, k, false)}) {
             float lo = 1, hi = 0;
             for (std::size_t i = 3; i < out.values.size(); i += 4)
               lo = std::min(lo, out.values[i]), hi = std::max(hi, out.values[i]);
             // These two checks guard the rest of the case. Without real overshoot on both sides,
             // the bounds checks below would pass even if de-ringing did nothing.
             EXPECT_LT(lo, 0.0f);
             EXPECT_GT(hi, 1.0f);
             const AlphaBounds bounds = alpha_bounds(edge, w, h);
             dering_coverage(out, bounds);
             for (std::size_t i = 0; i < out.values.size() / 4; ++i) {
               const float* p = out.values.data() + i * 4;
               EXPECT_GE(p[3], bounds.min[i]);
               EXPECT_LE(p[3], bounds.max[i]);
               // Alpha at or below 1e-6 is too small to divide by sensibly, so such pixels must be
               // cleared in all four channels. Above it, colour over alpha must still be the white
               // of the source.
               if (p[3] <= 1e-6f) {
                 EXPECT_EQ(Pixel({p[0], p[1], p[2], p[3]}), (Pixel{0, 0, 0, 0}));
               } else {
                 EXPECT_NEAR(p[0] / p[3], 1, 1e-5) << "the straight colour stays white";
               }
             }
           }
         }
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.check();
  }
}

// Checks that the bounds are the minimum and maximum of source alpha under a footprint as wide as
// the triangle's: radius 1 when enlarging, stretched by the ratio when shrinking.
TEST(AlphaBounds, FootprintOfEachOutputPixel) {
  const RgbaPlane row = plane_of(4, 1, [](std::uint64_t x, auto) {
    const float a[] = {0, 0.25f, 0.75f, 1};
    return Pixel{0, 0, 0, a[x]};
  });
  // Halving: columns 0..2 and 1..3.
  const AlphaBounds half = alpha_bounds(row, 2, 1);
  EXPECT_EQ(half.min, (std::vector<float>{0, 0.25f}));
  EXPECT_EQ(half.max, (std::vector<float>{0.75f, 1}));
  // Doubling 2 columns: each output sees the source samples either side of its centre.
  const RgbaPlane two = plane_of(2, 1, [](std::uint64_t x, auto) { return Pixel{0, 0, 0, x ? 1.0f : 0.5f}; });
  // The centres are -0.25, 0.25, 0.75 and 1.25. With a radius of 1 the outer two see a single
  // column after clamping, while the middle two see both, so their bounds are 0.5 and 1.
  const AlphaBounds twice = alpha_bounds(two, 4, 1);
  EXPECT_EQ(twice.min, (std::vector<float>{0.5f, 0.5f, 0.5f, 1}));
  EXPECT_EQ(twice.max, (std::vector<float>{0.5f, 1, 1, 1}));
  // Rows are bounded the same way, over the row results.
  const RgbaPlane column = plane_of(1, 4, [](auto, std::uint64_t y) { return Pixel{0, 0, 0, float(y) / 4}; });
  const AlphaBounds tall = alpha_bounds(column, 1, 2);
  EXPECT_EQ(tall.min, (std::vector<float>{0, 0.25f}));
  EXPECT_EQ(tall.max, (std::vector<float>{0.5f, 0.75f}));
}

// One pixel for each outcome: alpha above its bounds, below them, inside them, and too small to
// keep.
TEST(DeringCoverage, MovesAlphaToItsBoundsAndKeepsStraightColour) {
  RgbaPlane p = plane_of(4, 1, [](std::uint64_t x, auto) {
    const Pixel px[] = {
        {0.6f, 0.3f, 0, 1.2f}, {0.05f, 0.025f, 0, 0.1f}, {0.3f, 0.2f, 0.1f, 0.5f}, {0.5f, 0.5f, 0.5f, 5e-7f}};
    return px[x];
  });
  const AlphaBounds bounds{{0.2f, 0.2f, 0.2f, 0}, {1, 1, 1, 1}, 4, 1};
  dering_coverage(p, bounds);
  // Alpha drops from 1.2 to 1, so the colours are divided by 1.2 as well: 0.6 becomes 0.5 and 0.3
  // becomes 0.25. In the next pixel alpha doubles from 0.1 to 0.2 and the colours double with it.
  EXPECT_EQ(at(p, 0, 0), (Pixel{0.5f, 0.25f, 0, 1}));
  EXPECT_EQ(at(p, 1, 0), (Pixel{0.1f, 0.05f, 0, 0.2f}));
  EXPECT_EQ(at(p, 2, 0), (Pixel{0.3f, 0.2f, 0.1f, 0.5f}));
  // An alpha of 5e-7 lies inside its bounds of 0 to 1, yet the pixel is cleared because it is
  // under the 1e-6 cut-off.
  EXPECT_EQ(at(p, 3, 0), (Pixel{0, 0, 0, 0}));
}

// The filters written out exactly as the arithmetic is defined, one tap and one channel at a
// time, without any of the shortcuts the real ones take.
RgbaPlane plain_separable(const RgbaPlane& p, std::uint64_t dw, std::uint64_t dh, const ResampleKernel& k, bool wrap) {
  // Runs one axis at a time. With across set, x selects the weight entry and the taps walk along
  // the row; otherwise y selects it and the taps walk down the column.
  auto pass = [&](const RgbaPlane& in, std::uint64_t ow, std::uint64_t oh, bool across) {
    const auto weights = filter_weights(across ? in.width : in.height, across ? ow : oh, k);
    RgbaPlane out{std::vector<float>(ow * oh * 4), ow, oh};
    for (std::uint64_t y = 0; y < oh; ++y) {
      for (std::uint64_t x = 0; x < ow; ++x) {
        const WeightEntry& e = weights[across ? x : y];
        for (int c = 0; c < 4; ++c) {
          double sum = 0;
          for (std::size_t j = 0; j < e.weights.size(); ++j) {
            const std::uint64_t s = edge_index(e.start + std::int64_t(j), across ? in.width : in.height, wrap);
            sum += double(e.weights[j]) * double(at(in, across ? s : x, across ? y : s)[c]);
          }
          // Products are summed in double, in tap order, and rounded to float once per pass. The
          // comparison is by bits, so changing the summing order, the precision or the point of
          // rounding could make it fail.
          out.values[(y * ow + x) * 4 + c] = float(sum);
        }
      }
    }
    return out;
  };
  // The horizontal pass comes first and yields a plane of dw by the source height, already rounded
  // to float. Swapping the passes would round different intermediate values.
  return pass(pass(p, dw, p.height, true), dw, dh, false);
}

// Weighs source pixels by their radial distance from the output centre. Shrinking stretches the
// footprint by the ratio: from 7 to 3 columns fx is 7/3, so a Lanczos kernel of support 3 reaches
// 7 columns either way. Distances are divided by the same factor, which brings them back to kernel
// units.
RgbaPlane plain_non_separable(const RgbaPlane& p, std::uint64_t dw, std::uint64_t dh, const ResampleKernel& k,
                              bool wrap) {
  const double sx = double(dw) / double(p.width), sy = double(dh) / double(p.height);
  const double fx = sx < 1 ? 1 / sx : 1, fy = sy < 1 ? 1 / sy : 1, h = k.support();
  // The kernel is sampled at 4096 steps across its support. Entry 4096 is the support edge, and
  // one more is kept because interpolation reads t + 1: a distance just under h can round to u =
  // 4096.
  std::vector<float> table(4098);
  for (int i = 0; i < 4098; ++i) table[i] = float(k.value((i * std::ldexp(1.0, -12)) * h));
  RgbaPlane out{std::vector<float>(dw * dh * 4), dw, dh};
  for (std::uint64_t j = 0; j < dh; ++j) {
    const double cy = (double(j) + 0.5) / sy - 0.5;
    for (std::uint64_t i = 0; i < dw; ++i) {
      const double cx = (double(i) + 0.5) / sx - 0.5;
      double sw = 0, sum[4] = {0, 0, 0, 0};
      for (auto y = std::int64_t(std::ceil(cy - fy * h)); y <= std::int64_t(std::floor(cy + fy * h)); ++y) {
        for (auto x = std::int64_t(std::ceil(cx - fx * h)); x <= std::int64_t(std::floor(cx + fx * h)); ++x) {
          const double dx = (double(x) - cx) / fx, dy = (double(y) - cy) / fy;
          const double d = std::sqrt(dx * dx + dy * dy);
          // Cuts the rectangular loop range down to the disc, or ellipse when the two ratios
          // differ. It also keeps the table index in range.
          if (!(d < h)) continue;
          const double u = d * (4096 / h);
          const auto t = std::uint64_t(u);
          // Interpolates linearly between two table entries. The reference must use the table too,
          // since calling the kernel directly would give slightly different weights and break the
          // bitwise match.
          const double w = (double(table[t + 1]) - double(table[t])) * (u - double(t)) + double(table[t]);
          if (w == 0) continue;
          sw += w;
          const Pixel px = at(p, edge_index(x, p.width, wrap), edge_index(y, p.height, wrap));
          for (int c = 0; c < 4; ++c) sum[c] += double(px[c]) * w;
        }
      }
      // The weights are divided out at the end, unlike in the separable filter, where they are
      // normalised beforehand. If they sum to 0 the pixel keeps the zeros the plane was created
      // with.
      if (sw != 0) {
        for (int c = 0; c < 4; ++c) out.values[(j * dw + i) * 4 + c] = float(sum[c] / sw);
      }
    }
  }
  return out;
}

TEST(Resample, FiltersAgreeBitForBitWithThePlainArithmetic) {
  struct Case {
    std::uint64_t sw, sh, dw, dh;
    ResampleKernel kernel;
    bool wrap;
  };
  // The sizes mix shrinking and enlarging, whole and fractional ratios, an unchanged size, and
  // footprints wider than the source, where indices run past the edge by more than one full size
  // when wrapping.
  const Case cases[] = {
      {7, 5, 3, 9, ResampleKernel::lanczos(3), false},
      {7, 5, 3, 9, ResampleKernel::lanczos(3), true},
      {13, 11, 5, 4, ResampleKernel::cubic(0, 0.5), false},
      {6, 6, 17, 13, ResampleKernel::cubic(1.0 / 3, 1.0 / 3), true},
      {24, 24, 12, 12, ResampleKernel::lanczos(3), false},
      {24, 20, 7, 9, ResampleKernel::lanczos(3), true},
      {6, 6, 24, 24, ResampleKernel::lanczos(3), false},
      {6, 6, 24, 24, ResampleKernel::lanczos(2), true},
      {9, 4, 9, 4, ResampleKernel::lanczos(4), false},
      {30, 3, 4, 1, ResampleKernel::triangle(), false},
      {5, 40, 3, 7, ResampleKernel::lanczos(3), true},
      {3, 33, 2, 50, ResampleKernel::cubic(0, 0.5), true},
  };
  unsigned seed = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.sw) + "x" + std::to_string(c.sh) + " to " + std::to_string(c.dw) + "x" +
                 std::to_string(c.dh) + " kernel " + std::to_string(int(c.kernel.kind)) +
                 (c.wrap ? " wrap" : " clamp"));
    const RgbaPlane p = random_plane(c.sw, c.sh, seed++);
    EXPECT_TRUE(same_bits(resample_separable(p, c.dw, c.dh, c.kernel, c.wrap),
                          plain_separable(p, c.dw, c.dh, c.kernel, c.wrap)));
    EXPECT_TRUE(same_bits(resample_non_separable(p, c.dw, c.dh, c.kernel, c.wrap),
                          plain_non_separable(p, c.dw, c.dh, c.kernel, c.wrap)));
  }
}

// The box pre-shrink as first written, pixel by pixel over a whole plane.
RgbaPlane box_as_first_written(const RgbaPlane& src, std::uint64_t k) {
  const std::uint64_t ow = std::max<std::uint64_t>(src.width / k, 1), oh = std::max<std::uint64_t>(src.height / k, 1);
  const double inv = 1 / (double(k) * double(k));
  RgbaPlane out{std::vector<float>(ow * oh * 4), ow, oh};
  for (std::uint64_t y = 0; y < oh; ++y) {
    for (std::uint64_t x = 0; x < ow; ++x) {
      for (int c = 0; c < 4; ++c) {
        double sum = 0;
        for (std::uint64_t r = 0; r < k; ++r) {
          for (std::uint64_t q = 0; q < k; ++q) {
            sum += double(at(src, std::min(x * k + q, src.width - 1), std::min(y * k + r, src.height - 1))[c]);
          }
        }
        // Multiplying by the reciprocal can round differently from dividing by k * k, so this form
        // is part of what the bitwise comparison fixes.
        out.values[(y * ow + x) * 4 + c] = float(sum * inv);
      }
    }
  }
  return out;
}

// Rows handed out through scratch, each made on request, as a byte source gives them; with
// `alpha`, alpha alone on request too.
PlaneRows copied_rows(const RgbaPlane& p, std::shared_ptr<std::uint64_t> asked, bool alpha = false) {
  PlaneRows rows{p.width,
                 p.height,
                 [&p, asked](std::uint64_t y, float* scratch) {
                   ++*asked;
                   std::copy_n(p.values.begin() + std::ptrdiff_t(y * p.width * 4), p.width * 4, scratch);
                   return static_cast<const float*>(scratch);
                 },
                 {}};
  if (alpha) {
    rows.alpha = [&p](std::uint64_t y, float* scratch) {
      for (std::uint64_t x = 0; x < p.width; ++x) scratch[x] = p.values[(y * p.width + x) * 4 + 3];
      return static_cast<const float*>(scratch);
    };
  }
  return rows;
}

// Reading the source a row at a time, through a small ring of rows, gives the whole plane's
// results bit for bit, at sizes where the ring wraps many times and at either edge mode.
TEST(Resample, RowSourcesGiveTheWholePlanesResults) {
  struct Case {
    std::uint64_t sw, sh, dw, dh;
    bool wrap;
    std::uint64_t box;
  };
  const Case cases[] = {
      {160, 120, 40, 30, false, 2}, {160, 120, 40, 30, true, 2}, {97, 131, 13, 11, false, 3},
      {33, 29, 70, 90, true, 1},    {5, 200, 3, 40, true, 4},    {3, 3, 1, 1, false, 5},
  };
  unsigned seed = 40;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.sw) + "x" + std::to_string(c.sh) + " to " + std::to_string(c.dw) + "x" +
                 std::to_string(c.dh) + (c.wrap ? " wrap" : " clamp") + " box " + std::to_string(c.box));
    const RgbaPlane p = random_plane(c.sw, c.sh, seed++);
    auto asked = std::make_shared<std::uint64_t>(0);
    const PlaneRows rows = copied_rows(p, asked);
    const ResampleKernel kernel = ResampleKernel::lanczos(3);
    // The counter is checked after this one call on the rows, so it holds the requests of the
    // separable filter alone. The later calls add to the same counter.
    const RgbaPlane sep = resample_separable(rows, c.dw, c.dh, kernel, c.wrap);
    EXPECT_TRUE(same_bits(sep, plain_separable(p, c.dw, c.dh, kernel, c.wrap)));
    EXPECT_TRUE(same_bits(sep, resample_separable(p, c.dw, c.dh, kernel, c.wrap)));
    // Each source row is made once, as the rows come by in order.
    if (!c.wrap) {
      EXPECT_EQ(*asked, c.sh);
    }
    EXPECT_TRUE(same_bits(resample_non_separable(rows, c.dw, c.dh, kernel, c.wrap),
                          plain_non_separable(p, c.dw, c.dh, kernel, c.wrap)));
    const AlphaBounds whole = alpha_bounds(p, c.dw, c.dh);
    // The first source has no alpha function, so the bounds must come from full rows; the second
    // offers alpha by itself. Both must agree with the whole plane.
    for (const PlaneRows& r : {rows, copied_rows(p, asked, true)}) {
      const AlphaBounds by_rows = alpha_bounds(r, c.dw, c.dh);
      EXPECT_EQ(whole.min, by_rows.min);
      EXPECT_EQ(whole.max, by_rows.max);
    }
    EXPECT_TRUE(same_bits(resample_plane_nearest(rows, c.dw, c.dh), resample_plane_nearest(p, c.dw, c.dh)));
    if (c.box >= 2) {
      const RgbaPlane boxed = box_as_first_written(p, c.box);
      EXPECT_TRUE(same_bits(*box_downscale(shared(p), c.box), boxed));
      // Chains two row sources: the box shrink pulls rows from the copied source and the filter
      // pulls its rows from the box. The result must equal shrinking the whole plane first and
      // filtering it afterwards.
      EXPECT_TRUE(same_bits(resample_non_separable(box_downscale_rows(rows, c.box), c.dw, c.dh, kernel, c.wrap),
                            plain_non_separable(boxed, c.dw, c.dh, kernel, c.wrap)));
    }
  }
}

TEST(Resample, ConstantPlanesStayConstant) {
  // Normalised weights: every filter of a flat colour gives that colour back, at any edge.
  const RgbaPlane flat = plane_of(9, 7, [](auto, auto) { return Pixel{0.25f, 0.5f, 0.125f, 0.5f}; });
  for (bool wrap : {false, true}) {
    // The target sizes shrink one axis while enlarging the other, and then the reverse, so both
    // ways of setting the footprint are used within one call.
    for (const RgbaPlane& out : {resample_separable(flat, 4, 15, ResampleKernel::lanczos(3), wrap),
                                 resample_non_separable(flat, 4, 15, ResampleKernel::lanczos(3), wrap),
                                 resample_non_separable(flat, 31, 2, ResampleKernel::cubic(0, 0.5), wrap),
                                 resample_plane_nearest(flat, 31, 2), *box_downscale(shared(flat), 3)}) {
      for (std::size_t i = 0; i < out.values.size(); ++i) EXPECT_NEAR(out.values[i], flat.values[i % 4], 1e-6);
    }
  }
}

TEST(ResampleDeathTest, SizeAgreementsHoldInEveryBuild) {
  // This style runs the test binary again for the death statement instead of continuing from a
  // plain fork, which is the more reliable choice when other threads may exist.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const SharedPlane a = shared(random_plane(2, 2, 1)), b = shared(random_plane(2, 3, 2));
  EXPECT_DEATH(blend_planes(a, b, 0.5), "blend_planes: planes differ in size");
  // An amount of 0 would otherwise return the first plane straight away, so this requires the size
  // check to come before that shortcut.
  EXPECT_DEATH(blend_planes(a, b, 0), "blend_planes: planes differ in size");
  RgbaPlane p = random_plane(2, 2, 3);
  // The bounds are made for 2x1, two entries against four pixels.
  EXPECT_DEATH(dering_coverage(p, alpha_bounds(p, 2, 1)), "dering_coverage: bounds do not match the plane");
  RgbaPlane broken = p;
  // Leaves 15 floats where 2 x 2 x 4 = 16 are needed, so a filter that trusted the stated size
  // would read past the end.
  broken.values.pop_back();
  EXPECT_DEATH(resample_separable(broken, 2, 2, ResampleKernel::triangle(), false), "does not hold");
}

}  // namespace
}  // namespace vantolin::core
