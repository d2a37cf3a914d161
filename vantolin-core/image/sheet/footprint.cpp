// The whole-degree turn with the smallest footprint: the convex hull of the visible rows'
// ends by Andrew's monotone chain (A. M. Andrew, "Another efficient algorithm for convex hulls
// in two dimensions", 1979), turned through −44..45 degrees.
#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "vantolin-core/image/sheet/pack_steps.h"

namespace vantolin::core::sheet_detail {
namespace {

using Point = std::pair<double, double>;

constexpr double kRadiansPerDegree = 0.017453292519943295;

// Positive when b lies to the left of the line from o to a with y pointing up, zero when the three
// points are in line.
double cross(const Point& o, const Point& a, const Point& b) {
  return (a.first - o.first) * (b.second - o.second) - (a.second - o.second) * (b.first - o.first);
}

// The sorted points are walked forwards for one half of the hull and backwards for the other.
// Popping on a zero cross product also drops points along an edge, so points in one line leave
// just their two ends.
std::vector<Point> convex_hull(std::vector<Point> points) {
  std::sort(points.begin(), points.end());
  points.erase(std::unique(points.begin(), points.end()), points.end());
  auto chain = [](auto first, auto last) {
    std::vector<Point> out;
    for (auto it = first; it != last; ++it) {
      while (out.size() >= 2 && cross(out[out.size() - 2], out.back(), *it) <= 0) out.pop_back();
      out.push_back(*it);
    }
    return out;
  };
  std::vector<Point> lower = chain(points.begin(), points.end());
  std::vector<Point> upper = chain(points.rbegin(), points.rend());
  // Each chain ends on the point where the other begins, so both last points go to keep the
  // corners from appearing twice.
  lower.pop_back();
  upper.pop_back();
  lower.insert(lower.end(), upper.begin(), upper.end());
  return lower;
}

// Area of the upright box around the points after a turn whose cosine is c and sine is s; (1, 0)
// measures them unturned.
double bounds_area(const std::vector<Point>& points, double c, double s) {
  double min_x = std::numeric_limits<double>::infinity(), max_x = -min_x;
  double min_y = min_x, max_y = -min_x;
  for (const auto& [x, y] : points) {
    const double u = x * c - y * s;
    const double v = x * s + y * c;
    min_x = std::min(min_x, u);
    max_x = std::max(max_x, u);
    min_y = std::min(min_y, v);
    max_y = std::max(max_y, v);
  }
  return (max_x - min_x) * (max_y - min_y);
}

}  // namespace

// Takes only the outer corners of the first and last visible pixel in each row, since nothing
// between them can be a corner of the hull. The angles are then tried on the hull, which has the
// same bounds as the full set of points at any turn.
std::int32_t smallest_footprint_angle(std::span<const std::uint8_t> pixels, std::uint32_t width, std::uint32_t height,
                                      std::uint8_t alpha_threshold) {
  std::vector<Point> points;
  for (std::uint32_t y = 0; y < height; ++y) {
    const std::uint8_t* row = pixels.data() + std::size_t(y) * width * 4;
    // `first` equal to `width` marks a row with no visible pixel so far; such a row adds no
    // points.
    std::uint32_t first = width, last = 0;
    for (std::uint32_t x = 0; x < width; ++x) {
      if (row[std::size_t(x) * 4 + 3] > alpha_threshold) {
        if (first == width) first = x;
        last = x;
      }
    }
    if (first == width) continue;
    // Pixels are unit squares, so the right edge is one past the last column: a lone pixel at x =
    // 3 spans 3 to 4.
    const double yl = y, xl = first, xr = double(last) + 1;
    points.insert(points.end(), {{xl, yl}, {xl, yl + 1}, {xr, yl}, {xr, yl + 1}});
  }
  if (points.size() < 2) return 0;
  const std::vector<Point> hull = convex_hull(std::move(points));
  if (hull.size() <= 2) return 0;

  const double base = bounds_area(hull, 1, 0);
  double best = base;
  std::int32_t best_t = 0;
  // These 90 steps cover every whole-degree case, because a further quarter turn only swaps the
  // box's width and height.
  for (std::int32_t t = -44; t <= 45; ++t) {
    const double a = t * kRadiansPerDegree;
    const double area = bounds_area(hull, std::cos(a), std::sin(a));
    // Areas within 1e-9 count as equal, so rounding noise does not pick the angle. The smaller
    // turn wins a tie, and between −t and t the negative one stays because it is tried first.
    if (area < best - 1e-9 || (area <= best + 1e-9 && std::abs(t) < std::abs(best_t))) {
      best = area;
      best_t = t;
    }
  }
  // A turn must save at least a tenth of the upright area: from 100, a best of 91 returns 0 and a
  // best of 89 returns its angle.
  return best > 0.9 * base ? 0 : best_t;
}

}  // namespace vantolin::core::sheet_detail
