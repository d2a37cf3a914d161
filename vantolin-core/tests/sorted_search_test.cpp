// Tests of the nearest-point searches and error diffusion against the plain forms they must always agree with.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <random>
#include <vector>

#include "vantolin-core/image/dither/bayer.h"
#include "vantolin-core/image/dither/dither.h"
#include "vantolin-core/image/quantize/matcher.h"
#include "vantolin-core/image/quantize/nearest_cells.h"
#include "vantolin-core/image/quantize/metric.h"
#include "vantolin-core/image/quantize/sorted_search.h"

namespace vantolin::core {
namespace {

// The search as first written, kept as the reference: the early-exit walk along the first
// coordinate, and the k-d tree that gives the lowest-index nearest point.
class ReferenceSearch {
 public:
  // Takes four floats per point and drops an incomplete point at the end. It prepares two
  // structures over the same points: a list sorted by first coordinate for the walk, and the tree
  // for the scan.
  ReferenceSearch(std::span<const float> points, double alpha_weight)
      : points_(points.begin(), points.begin() + std::ptrdiff_t(points.size() / 4 * 4)),
        alpha_weight_(alpha_weight),
        prunable_(std::isfinite(alpha_weight) && alpha_weight >= 0) {
    const std::size_t n = points_.size() / 4;
    order_.resize(n);
    std::iota(order_.begin(), order_.end(), 0u);
    // The index breaks ties, so points with equal first coordinates have one fixed order. The
    // walk's answer can depend on that order.
    std::sort(order_.begin(), order_.end(), [this](std::uint32_t a, std::uint32_t b) {
      const float pa = points_[std::size_t(a) * 4], pb = points_[std::size_t(b) * 4];
      return pa < pb || (pa == pb && a < b);
    });
    for (std::uint32_t i : order_) first_.push_back(points_[std::size_t(i) * 4]);
    // Pruning needs a finite weight that is not negative, since a negative one could bring a point
    // closer than its first-coordinate gap. Without a tree, fast() is false and the scan is never
    // entered.
    if (prunable_ && n > 0) {
      kd_index_.resize(n);
      std::iota(kd_index_.begin(), kd_index_.end(), 0u);
      build(0, std::uint32_t(n));
    }
  }

  // Gives the walk's answer, but mostly by way of the tree. The walk itself runs when the query or
  // weight rules the tree out, when no finite distance is found, or when a tie could be cut short.
  std::uint32_t nearest_early_exit(const float* q, std::uint32_t hint) const {
    if (!fast(q)) return walk(q);
    const Found found = scan(q, hint);
    // The walk stops once a squared gap equals its best distance, so it may miss a tied point with
    // a lower index. With points at 0.75 (index 0) and 0.25 (index 1), otherwise equal to a query
    // at 0.5, the walk takes 0.25 first and stops with 1, while the tree gives 0. If the found
    // point's squared gap is below its distance, the walk is sure to reach it and both agree.
    if (!(found.distance < kInf) || found.gap2 == found.distance) return walk(q);
    return found.index;
  }
  // Gives the lowest-index nearest point. Both branches keep the same tie rule, so the linear pass
  // only takes over where the tree cannot be used or finds no finite distance.
  std::uint32_t nearest_exhaustive(const float* q) const {
    if (!fast(q)) return linear(q);
    const Found found = scan(q, SortedPoints::kNoHint);
    return found.distance < kInf ? found.index : linear(q);
  }

 private:
  static constexpr double kInf = std::numeric_limits<double>::infinity();
  // gap2 is the squared difference in the first coordinate alone, kept so that the early-exit
  // search can tell when the walk might have stopped short.
  struct Found {
    std::uint32_t index;
    double distance, gap2;
  };
  // In a leaf, a and b are the begin and end of a range in kd_index_. In an inner node they are
  // the numbers of the low and high child in nodes_.
  struct Node {
    float split = 0;
    std::uint8_t axis = 0;
    bool leaf = true;
    std::uint32_t a = 0, b = 0;
  };
  const float* point(std::uint32_t i) const { return points_.data() + std::size_t(i) * 4; }
  float coord(std::uint32_t i, int k) const { return points_[std::size_t(i) * 4 + std::size_t(k)]; }
  // A NaN or infinite coordinate would break the comparisons that pruning rests on. The empty
  // check also keeps search() from reading a root that was never built.
  bool fast(const float* q) const {
    return prunable_ && !order_.empty() && std::isfinite(q[0]) && std::isfinite(q[1]) && std::isfinite(q[2]) &&
           std::isfinite(q[3]);
  }

  // Builds the subtree over kd_index_[begin, end) and returns its node number. The node is added
  // before its children, so the first call makes node 0 the root.
  std::uint32_t build(std::uint32_t begin, std::uint32_t end) {
    const auto node = std::uint32_t(nodes_.size());
    nodes_.push_back({0, 0, true, begin, end});
    if (end - begin <= 8) return node;
    double widest = 0;
    int axis = -1;
    for (int k = 0; k < 4; ++k) {
      float lo = std::numeric_limits<float>::infinity(), hi = -lo;
      for (std::uint32_t i = begin; i < end; ++i)
        lo = std::min(lo, coord(kd_index_[i], k)), hi = std::max(hi, coord(kd_index_[i], k));
      // Alpha enters the squared distance times its weight, so its spread counts by the square
      // root: with weight 0.5, a spread of 1 counts as about 0.71.
      const double spread = (double(hi) - double(lo)) * (k == 3 ? std::sqrt(alpha_weight_) : 1.0);
      if (spread > widest) widest = spread, axis = k;
    }
    // No axis has any spread when the points coincide, or differ only in alpha under weight 0. The
    // range then stays one leaf, whatever its size, as splitting it would gain nothing.
    if (axis < 0) return node;
    const std::uint32_t mid = begin + (end - begin) / 2;
    // Only partitions around the middle: the low half is at most the split value and the high half
    // at least that. Points equal to the split may lie on both sides, so the search cannot rule
    // out a side on equality.
    std::nth_element(kd_index_.begin() + begin, kd_index_.begin() + mid, kd_index_.begin() + end,
                     [&](std::uint32_t a, std::uint32_t b) { return coord(a, axis) < coord(b, axis); });
    const float split = coord(kd_index_[mid], axis);
    const std::uint32_t low = build(begin, mid), high = build(mid, end);
    // Written by index after the recursion, because the children's push_back may move the storage
    // and would leave a reference dangling.
    nodes_[node] = {split, std::uint8_t(axis), false, low, high};
    return node;
  }
  void search(std::uint32_t at, const float* q, Found& best) const {
    const Node& node = nodes_[at];
    if (node.leaf) {
      for (std::uint32_t i = node.a; i < node.b; ++i) {
        const std::uint32_t index = kd_index_[i];
        const double d = metric_distance(q, point(index), alpha_weight_);
        // On equal distances the lower index wins, so the result does not depend on the order in
        // which leaves are visited.
        if (d < best.distance || (d == best.distance && index < best.index)) {
          const double g = double(q[0]) - double(point(index)[0]);
          best = {index, d, g * g};
        }
      }
      return;
    }
    const double diff = double(q[node.axis]) - double(node.split);
    const bool low_first = diff < 0;
    // The side holding the query goes first, since a close point found early lets more of the
    // other side be skipped.
    search(low_first ? node.a : node.b, q, best);
    // The least distance any point across the split can have, weighted as the metric weights that
    // axis. A query at 0.4 and a split at 0.5 give 0.01 on an unweighted axis.
    const double bound = node.axis == 3 ? alpha_weight_ * (diff * diff) : diff * diff;
    // Equality must still descend: a point exactly that far away may have a lower index than the
    // current best.
    if (bound <= best.distance) search(low_first ? node.b : node.a, q, best);
  }
  // A valid hint only supplies a starting distance that tightens the pruning. A nearer point, or
  // an equal one with a lower index, still replaces it. A hint at or past the point count is
  // ignored.
  Found scan(const float* q, std::uint32_t hint) const {
    Found best{0, kInf, 0};
    if (hint < order_.size()) {
      const double g = double(q[0]) - double(point(hint)[0]);
      best = {hint, metric_distance(q, point(hint), alpha_weight_), g * g};
    }
    search(0, q, best);
    return best;
  }
  // Moves outwards from the query's place in the sorted first coordinates, always taking the side
  // with the smaller gap.
  std::uint32_t walk(const float* q) const {
    const auto n = std::ptrdiff_t(order_.size());
    if (n == 0) return 0;
    const double x = q[0];
    // up starts at the first entry not below the query and down just before it, so together they
    // cover the whole list without overlap.
    std::ptrdiff_t up = std::lower_bound(first_.begin(), first_.end(), q[0]) - first_.begin();
    std::ptrdiff_t down = up - 1;
    double best = kInf;
    std::uint32_t best_index = 0;
    bool found = false;
    while (down >= 0 || up < n) {
      // A side that has run out gets an infinite gap, so the other side is taken until it runs out
      // too.
      const double gap_down = down >= 0 ? x - double(first_[std::size_t(down)]) : kInf;
      const double gap_up = up < n ? double(first_[std::size_t(up)]) - x : kInf;
      // Equal gaps go to the lower side. Together with the stop on equality below, this decides
      // which of two tied points is returned.
      const bool take_down = gap_down <= gap_up;
      const double g = take_down ? gap_down : gap_up;
      // Gaps only grow from here, and a point is never nearer than its squared gap, so nothing
      // left can beat the best.
      if (best <= g * g) break;
      const std::uint32_t index = take_down ? order_[std::size_t(down--)] : order_[std::size_t(up++)];
      const double d = metric_distance(q, point(index), alpha_weight_);
      if (d < best || (d == best && index < best_index)) best = d, best_index = index, found = true;
    }
    // With a NaN in the query neither comparison above succeeds, so nothing is found and the
    // answer is 0.
    return found ? best_index : 0;
  }
  std::uint32_t linear(const float* q) const {
    std::uint32_t best_index = 0;
    double best = kInf;
    for (std::uint32_t i = 0; i < order_.size(); ++i) {
      const double d = metric_distance(q, point(i), alpha_weight_);
      // The strict comparison keeps the lowest index on ties and lets a NaN distance never win.
      // Index 0 is the answer if nothing wins.
      if (d < best) best = d, best_index = i;
    }
    return best_index;
  }

  std::vector<float> points_;
  std::vector<std::uint32_t> order_;
  // Runs parallel to order_: entry i is the first coordinate of point order_[i], held flat for the
  // binary search.
  std::vector<float> first_;
  std::vector<Node> nodes_;
  // A permutation of the point indices, arranged by build() so that each leaf covers one
  // contiguous range.
  std::vector<std::uint32_t> kd_index_;
  double alpha_weight_;
  bool prunable_;
};

// Random points: coarse steps make ties and equal first coordinates common, fine ones make
// near-ties; some sets repeat points.
std::vector<float> random_points(std::mt19937& rng, std::size_t n, float step) {
  std::uniform_real_distribution<float> u(0, 1);
  std::vector<float> points(n * 4);
  for (std::size_t i = 0; i < n; ++i) {
    for (int k = 0; k < 4; ++k) {
      float v = k == 0 ? u(rng) : (k == 3 ? u(rng) : u(rng) * 0.6f - 0.3f);
      // Snaps to multiples of the step: 0.3 with step 0.25 becomes 0.25. A step of 0 leaves the
      // values continuous.
      if (step > 0) v = std::round(v / step) * step;
      points[i * 4 + std::size_t(k)] = v;
    }
    // About one point in eight copies an earlier one. The first is excluded because it has none to
    // copy, and the modulo would divide by zero.
    if (i > 0 && rng() % 8 == 0)
      std::copy_n(points.begin() + std::ptrdiff_t(rng() % i) * 4, 4, points.begin() + std::ptrdiff_t(i) * 4);
  }
  return points;
}

TEST(SortedPoints, AgreesWithTheReferenceOnRandomSetsAndQueries) {
  std::mt19937 rng(77);
  struct Case {
    std::size_t n;
    float step;
    double alpha_weight;
  };
  // Sizes run from a single point to 1000. The weights include 0, where alpha plays no part, and
  // 1e7, where it dominates.
  const Case cases[] = {{1, 0, 0.5},        {2, 0.25f, 0.5}, {7, 0.125f, 1},        {16, 0, 0.5},
                        {64, 0.0625f, 0.5}, {200, 0, 0},     {256, 0, 0.5},         {256, 1.0f / 32, 2},
                        {256, 0, 1e7},      {300, 0, 0.5},   {1000, 1.0f / 64, 0.5}};
  std::uniform_real_distribution<float> u(-0.2f, 1.2f);
  for (const Case& c : cases) {
    const std::vector<float> points = random_points(rng, c.n, c.step);
    const SortedPoints ours(points, c.alpha_weight);
    const ReferenceSearch reference(points, c.alpha_weight);
    for (int t = 0; t < 3000; ++t) {
      float q[4];
      if (t % 3 == 0) {  // at a point, or a step from one, for exact ties and equal gaps
        const std::size_t i = rng() % c.n;
        for (int k = 0; k < 4; ++k) q[k] = points[i * 4 + std::size_t(k)] + (rng() % 3 == 0 ? c.step : 0.0f);
      } else {
        for (float& v : q) v = u(rng);
        if (c.step > 0)
          for (float& v : q) v = std::round(v / c.step) * c.step;
      }
      // A NaN coordinate takes the reference off the tree, into its walk and its linear pass, so
      // those fallbacks are compared too.
      if (t == 1) q[2] = std::numeric_limits<float>::quiet_NaN();
      if (t == 2) q[1] = 3e6f;  // beyond the sweep's range
      // Random hints are mostly poor ones, and a quarter of the queries have none. Both searches
      // get the same hint.
      const std::uint32_t hint = t % 4 == 0 ? SortedPoints::kNoHint : std::uint32_t(rng() % c.n);
      ASSERT_EQ(ours.nearest_early_exit(q, hint), reference.nearest_early_exit(q, hint)) << c.n << " " << t;
      ASSERT_EQ(ours.nearest_exhaustive(q), reference.nearest_exhaustive(q)) << c.n << " " << t;
    }
  }
}

// Points that differ only in their first coordinate make the nearest distance equal its squared
// gap, where the walk's own answer holds.
TEST(SortedPoints, GapEqualToTheDistanceKeepsTheWalksAnswer) {
  // The last point is off the line the others share. At a query of 0.375 its gap is 0 but its
  // distance about 0.01, which still beats the 0.015625 of the points at 0.25 and 0.5.
  const std::vector<float> points{0.5f, 0, 0, 1, 0.25f, 0, 0, 1, 0.75f, 0, 0, 1, 0.375f, 0.1f, 0, 1};
  const SortedPoints ours(points, 0.5);
  const ReferenceSearch reference(points, 0.5);
  // 0.625 lies midway between 0.5 and 0.75: the walk takes 0.5 first and stops there, as the gap
  // to 0.75 squares to the same 0.015625.
  for (float x : {0.0f, 0.375f, 0.5f, 0.625f, 0.3125f, 1.0f}) {
    const float q[4] = {x, 0, 0, 1};
    for (std::uint32_t hint : {SortedPoints::kNoHint, 0u, 1u, 2u, 3u})
      EXPECT_EQ(ours.nearest_early_exit(q, hint), reference.nearest_early_exit(q, hint)) << x << " " << hint;
  }
}

// The cell grid answers as the matcher does, for points inside it, at its edges, beyond it and NaN.
TEST(NearestCells, AnswersAsTheMatcherDoes) {
  std::mt19937 rng(7);
  struct Case {
    std::size_t colours;
    PaletteSpace space;
    double alpha_weight;
    bool opaque;
  };
  const Case cases[] = {{256, PaletteSpace::Oklab, 0.5, true}, {256, PaletteSpace::Oklab, 0.5, false},
                        {16, PaletteSpace::Srgb, 1.0, false},  {3, PaletteSpace::Oklab, 0.0, false},
                        {1, PaletteSpace::Srgb, 0.5, true},    {200, PaletteSpace::Srgb, 4.0, false}};
  std::uniform_real_distribution<float> u(-0.3f, 1.3f);
  for (const Case& c : cases) {
    std::vector<std::uint8_t> palette;
    for (std::size_t i = 0; i < c.colours; ++i) {
      // About a quarter of the components are drawn from 0, 85, 170 and 255, so entries often
      // share coordinates. The rest are arbitrary bytes.
      for (int k = 0; k < 4; ++k)
        palette.push_back(k == 3 && c.opaque ? 255 : std::uint8_t(rng() % 4 == 0 ? rng() % 4 * 85 : rng()));
    }
    const PaletteMatcher matcher(palette, c.space, c.alpha_weight);
    NearestCells cells(matcher);
    // The palette's extent: points inside it land in the grid's cells.
    MetricPoint lo, hi;
    lo.fill(std::numeric_limits<float>::infinity());
    hi.fill(-std::numeric_limits<float>::infinity());
    for (std::uint32_t i = 0; i < matcher.count(); ++i) {
      for (std::size_t k = 0; k < 4; ++k)
        lo[k] = std::min(lo[k], matcher.point(i)[k]), hi[k] = std::max(hi[k], matcher.point(i)[k]);
    }
    std::vector<MetricPoint> queries;
    for (int t = 0; t < 30000; ++t) {
      MetricPoint q;
      if (t % 3 == 0) {  // on an entry, or a coarse step from one
        const float* p = matcher.point(std::uint32_t(rng() % c.colours));
        // Half the coordinates stay on the entry; the others move by -1/8, 0 or 1/8.
        for (int k = 0; k < 4; ++k) q[std::size_t(k)] = p[k] + (rng() % 2 ? 0.0f : float(int(rng() % 3) - 1) / 8);
      } else if (t % 3 == 1) {  // anywhere among the entries
        // The fraction runs from 0 to 1 inclusive, so queries can land exactly on both edges of
        // the extent.
        for (std::size_t k = 0; k < 4; ++k) q[k] = lo[k] + (hi[k] - lo[k]) * float(rng() % 10001) / 10000;
      } else {
        for (float& v : q) v = u(rng);
      }
      // Puts half the queries at the same alpha as an opaque palette. The other half keep an alpha
      // that may lie off it.
      if (c.opaque && t % 2 == 0) q[3] = 1;
      if (t == 5) q[1] = std::numeric_limits<float>::quiet_NaN();
      const std::uint32_t hint = t % 5 == 0 ? SortedPoints::kNoHint : std::uint32_t(rng() % c.colours);
      ASSERT_EQ(cells.nearest(q, hint), matcher.nearest_point(q, hint)) << c.colours << " " << t;
      queries.push_back(q);
    }
    // The same points all at once, through a grid of their own.
    NearestCells fresh(matcher);
    std::vector<std::uint32_t> many(queries.size());
    fresh.nearest_many(queries.data(), std::uint32_t(queries.size()), many.data());
    // The matcher gets no hint here, while the loop above often gave one.
    for (std::size_t t = 0; t < queries.size(); ++t) ASSERT_EQ(many[t], matcher.nearest_point(queries[t])) << t;
  }
}

// Error diffusion as first written, one coordinate at a time, over the reference search.
std::vector<std::uint8_t> reference_diffusion(const std::vector<std::uint8_t>& pixels, std::uint32_t w, std::uint32_t h,
                                              const std::vector<std::uint8_t>& palette, bool transparent_key,
                                              std::uint8_t transparent_index, PaletteSpace space, double alpha_weight,
                                              DitherMethod method, bool serpentine, double s, double sa) {
  struct Tap {
    int dx, dy;
    double weight;
  };
  // Floyd's weights add up to 1, so the whole scaled error is passed on. Atkinson's six eighths
  // pass on three quarters and drop the rest.
  const std::vector<Tap> floyd{{1, 0, 7.0 / 16}, {-1, 1, 3.0 / 16}, {0, 1, 5.0 / 16}, {1, 1, 1.0 / 16}};
  const std::vector<Tap> atkinson{{1, 0, 1.0 / 8}, {2, 0, 1.0 / 8}, {-1, 1, 1.0 / 8},
                                  {0, 1, 1.0 / 8}, {1, 1, 1.0 / 8}, {0, 2, 1.0 / 8}};
  const std::vector<Tap>& taps = method == DitherMethod::Atkinson ? atkinson : floyd;
  std::vector<float> entries;
  for (std::size_t i = 0; i + 4 <= palette.size(); i += 4) {
    const MetricPoint p = encode_metric_point(palette[i], palette[i + 1], palette[i + 2], palette[i + 3], space);
    entries.insert(entries.end(), p.begin(), p.end());
  }
  const ReferenceSearch search(entries, alpha_weight);
  // Working values in metric space: each starts as its own pixel and gathers error from pixels
  // already done, so the visiting order affects the result.
  std::vector<MetricPoint> points(std::size_t(w) * h);
  for (std::size_t i = 0; i < points.size(); ++i)
    points[i] = encode_metric_point(pixels[i * 4], pixels[i * 4 + 1], pixels[i * 4 + 2], pixels[i * 4 + 3], space);
  auto clamp_to = [](float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); };
  std::vector<std::uint8_t> out(points.size());
  for (std::uint32_t y = 0; y < h; ++y) {
    const bool reverse = serpentine && y % 2 == 1;
    // The hint starts afresh on each row and then carries the previous match along it.
    std::uint32_t hint = SortedPoints::kNoHint;
    for (std::uint32_t step = 0; step < w; ++step) {
      // Odd serpentine rows run right to left: with a width of 5, step 0 is x = 4.
      const std::uint32_t x = reverse ? w - 1 - step : step;
      const std::size_t i = std::size_t(y) * w + x;
      // A keyed pixel skips the search and spreads no error. The hint from before it stays in use
      // for the next pixel.
      if (transparent_key && pixels[i * 4 + 3] == 0) {
        out[i] = transparent_index;
        continue;
      }
      MetricPoint& p = points[i];
      // p refers to the stored point, so the error below is measured from the clamped value. That
      // keeps gathered error from growing without limit.
      for (int k = 0; k < 3; ++k) p[k] = clamp_to(p[k], -2.0f, 2.0f);
      p[3] = clamp_to(p[3], 0.0f, 1.0f);
      const std::uint32_t index = search.nearest_early_exit(p.data(), hint);
      hint = index;
      out[i] = std::uint8_t(index);
      const float* q = entries.data() + std::size_t(index) * 4;
      double e[4];
      // Computed in double from float values, with a separate strength for alpha. The exact
      // comparison with the real code depends on this precision.
      for (int k = 0; k < 3; ++k) e[k] = (double(p[k]) - double(q[k])) * s;
      e[3] = (double(p[3]) - double(q[3])) * sa;
      for (const Tap& tap : taps) {
        // Reverse rows mirror dx, so error still goes to pixels not yet visited. Rows need no
        // lower check because dy is never negative.
        const std::int64_t nx = std::int64_t(x) + (reverse ? -tap.dx : tap.dx), ny = std::int64_t(y) + tap.dy;
        if (nx < 0 || nx >= std::int64_t(w) || ny >= std::int64_t(h)) continue;
        const std::size_t ni = std::size_t(ny) * w + std::size_t(nx);
        // Fully transparent neighbours take no error, even without the key, when they are still
        // matched by their own value. Their share is lost, not given to the others.
        if (pixels[ni * 4 + 3] == 0) continue;
        // Rounds back to float after every single contribution. Adding up the errors first and
        // rounding once could change the last bit and so tip a near-tie.
        for (int k = 0; k < 4; ++k) points[ni][k] = float(double(points[ni][k]) + e[k] * tap.weight);
      }
    }
  }
  return out;
}

// Random images (noise, smooth ramps, transparent holes) and palettes, some drawn from the image,
// some not, with every diffusion setting: each index as the reference gives it.
TEST(ErrorDiffusionReference, EveryIndexAsTheReferenceGivesIt) {
  std::mt19937 rng(2077);
  struct Case {
    std::uint32_t w, h, colours;
    PaletteSpace space;
    double alpha_weight;
    bool translucent;
  };
  // The images one pixel wide and one pixel high send many taps past the edges. The 2-colour
  // palette gives large errors.
  const Case cases[] = {{64, 48, 256, PaletteSpace::Oklab, 0.5, false}, {61, 37, 16, PaletteSpace::Oklab, 0.5, true},
                        {33, 40, 200, PaletteSpace::Srgb, 1.0, true},   {50, 50, 2, PaletteSpace::Oklab, 0.0, true},
                        {1, 30, 8, PaletteSpace::Srgb, 0.5, false},     {40, 1, 256, PaletteSpace::Oklab, 2.0, true}};
  for (const Case& c : cases) {
    std::vector<std::uint8_t> pixels(std::size_t(c.w) * c.h * 4);
    for (std::uint32_t y = 0; y < c.h; ++y) {
      for (std::uint32_t x = 0; x < c.w; ++x) {
        std::uint8_t* px = &pixels[(std::size_t(y) * c.w + x) * 4];
        // Blocks of 8 by 8 alternate between noise and ramps, so both kinds of content, and the
        // borders between them, occur in one image.
        const bool noisy = (x / 8 + y / 8) % 2 == 0;
        for (int k = 0; k < 3; ++k) px[k] = noisy ? std::uint8_t(rng()) : std::uint8_t((x * 7 + y * 3 + k * 40) % 256);
        // In translucent cases about one pixel in six is fully transparent. Of the others, a third
        // get a random alpha and the rest are opaque.
        px[3] = !c.translucent ? 255 : (rng() % 6 == 0 ? 0 : (rng() % 3 == 0 ? std::uint8_t(rng()) : 255));
      }
    }
    std::vector<std::uint8_t> palette;
    for (std::uint32_t i = 0; i < c.colours; ++i) {
      if (i % 2 == 0) {
        // Picks a whole pixel and multiplies by 4 afterwards, so the copy starts at its first
        // channel.
        const std::size_t at = rng() % (pixels.size() / 4) * 4;
        palette.insert(palette.end(), pixels.begin() + std::ptrdiff_t(at), pixels.begin() + std::ptrdiff_t(at) + 4);
      } else {
        for (int k = 0; k < 4; ++k) palette.push_back(k == 3 && !c.translucent ? 255 : std::uint8_t(rng()));
      }
    }
    for (DitherMethod method : {DitherMethod::Floyd, DitherMethod::Atkinson}) {
      for (bool serpentine : {false, true}) {
        for (double strength : {0.35, 1.0}) {
          for (bool key : {false, true}) {
            DitherParams params;
            params.method = method;
            params.serpentine = serpentine;
            params.strength = strength;
            params.alpha_strength = strength * 0.5;
            const auto ours = match_to_palette(pixels, c.w, c.h, palette, key, 3, c.space, c.alpha_weight, params);
            const auto reference = reference_diffusion(pixels, c.w, c.h, palette, key, 3, c.space, c.alpha_weight,
                                                       method, serpentine, strength, strength * 0.5);
            // One differing index changes the error passed on, so it can alter many later pixels.
            // The first mismatch is the one to look into.
            ASSERT_EQ(ours, reference) << c.w << "x" << c.h << " " << c.colours << " " << int(method) << serpentine
                                       << strength << key;
          }
        }
      }
    }
  }
}

// The ordered dither as first written, over the reference search.
std::vector<std::uint8_t> reference_ordered(const std::vector<std::uint8_t>& pixels, std::uint32_t w, std::uint32_t h,
                                            const std::vector<std::uint8_t>& palette, bool transparent_key,
                                            std::uint8_t transparent_index, PaletteSpace space, double alpha_weight,
                                            BayerMatrix matrix, double s, double sa) {
  std::vector<float> entries;
  for (std::size_t i = 0; i + 4 <= palette.size(); i += 4) {
    const MetricPoint p = encode_metric_point(palette[i], palette[i + 1], palette[i + 2], palette[i + 3], space);
    entries.insert(entries.end(), p.begin(), p.end());
  }
  const ReferenceSearch search(entries, alpha_weight);
  // The amount by which each channel may be shifted, taken from the library's own function. This
  // test therefore checks how the spread is applied, not how it is found.
  const std::array<float, 4> spread = palette_spread(palette, space, alpha_weight);
  const std::vector<float> thresholds = bayer_threshold_matrix(matrix);
  // The side of the square matrix, recovered from its entry count: 256 thresholds give 16.
  const auto m = std::uint32_t(std::lround(std::sqrt(double(thresholds.size()))));
  std::vector<std::uint8_t> out(std::size_t(w) * h);
  for (std::uint32_t y = 0; y < h; ++y) {
    std::uint32_t hint = SortedPoints::kNoHint;
    for (std::uint32_t x = 0; x < w; ++x) {
      const std::size_t i = std::size_t(y) * w + x;
      const std::uint8_t* c = pixels.data() + i * 4;
      if (transparent_key && c[3] == 0) {
        out[i] = transparent_index;
        continue;
      }
      // The matrix repeats across the image: with a side of 4, the pixel at x = 5, y = 6 uses row
      // 2, column 1.
      const double t = thresholds[(y % m) * m + (x % m)];
      const MetricPoint base = encode_metric_point(c[0], c[1], c[2], c[3], space);
      MetricPoint p;
      // Multiplies and clamps in double and rounds to float once at the end. A different order of
      // the factors could change the last bit and with it the choice between nearly equal entries.
      for (int k = 0; k < 3; ++k) p[k] = float(std::clamp(double(spread[k]) * t * s + double(base[k]), -2.0, 2.0));
      p[3] = float(std::clamp(t * double(spread[3]) * sa + double(base[3]), 0.0, 1.0));
      // No error is carried between pixels here. The previous match is passed on only as a hint.
      hint = search.nearest_early_exit(p.data(), hint);
      out[i] = std::uint8_t(hint);
    }
  }
  return out;
}

// The same random images and palettes through every Bayer matrix: each index as the reference gives it.
TEST(OrderedDitherReference, EveryIndexAsTheReferenceGivesIt) {
  std::mt19937 rng(2078);
  struct Case {
    std::uint32_t w, h, colours;
    PaletteSpace space;
    double alpha_weight;
    bool translucent;
  };
  const Case cases[] = {{64, 48, 256, PaletteSpace::Oklab, 0.5, false},
                        {61, 37, 16, PaletteSpace::Oklab, 0.5, true},
                        {33, 40, 200, PaletteSpace::Srgb, 1.0, true},
                        {50, 50, 2, PaletteSpace::Oklab, 0.0, true}};
  for (const Case& c : cases) {
    std::vector<std::uint8_t> pixels(std::size_t(c.w) * c.h * 4);
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
      // Every seventh pixel is noise and the rest follow a ramp that wraps at 256.
      for (int k = 0; k < 3; ++k) pixels[i + k] = std::uint8_t(i % 7 == 0 ? rng() : (i / 4 * 5 + k * 60) % 256);
      pixels[i + 3] = !c.translucent ? 255 : (rng() % 6 == 0 ? 0 : (rng() % 3 == 0 ? std::uint8_t(rng()) : 255));
    }
    std::vector<std::uint8_t> palette;
    for (std::uint32_t i = 0; i < c.colours * 4; ++i)
      palette.push_back(i % 4 == 3 && !c.translucent ? 255 : std::uint8_t(rng()));
    for (BayerMatrix matrix : {BayerMatrix::S2, BayerMatrix::S4, BayerMatrix::S8, BayerMatrix::S16}) {
      for (bool key : {false, true}) {
        DitherParams params;
        params.method = DitherMethod::Bayer;
        params.matrix = matrix;
        // These two strengths appear again as literals in the reference call below and must change
        // together with them.
        params.strength = 0.8;
        params.alpha_strength = 0.4;
        const auto ours = match_to_palette(pixels, c.w, c.h, palette, key, 3, c.space, c.alpha_weight, params);
        const auto reference =
            reference_ordered(pixels, c.w, c.h, palette, key, 3, c.space, c.alpha_weight, matrix, 0.8, 0.4);
        ASSERT_EQ(ours, reference) << c.w << "x" << c.h << " " << c.colours << " " << int(matrix) << key;
      }
    }
  }
}

}  // namespace
}  // namespace vantolin::core
