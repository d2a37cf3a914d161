// A grid over metric space whose cells list the palette entries that can be nearest to a point in them.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "vantolin-core/image/quantize/matcher.h"

namespace vantolin::core {

// For the many queries of one dither pass: each answer is `matcher.nearest_point(q, hint)`'s,
// found among the few entries of q's cell. A cell's list is made when a query first lands in it;
// queries outside the grid (or any, when the palette or weight does not allow it) go to the matcher.
class NearestCells {
 public:
  explicit NearestCells(const PaletteMatcher& matcher);

  std::uint32_t nearest(const MetricPoint& q, std::uint32_t hint);
  // The same answers for `count` points at once (without hints): all their cells first, then all
  // their lists, so that the searches of neighbouring points overlap.
  void nearest_many(const MetricPoint* q, std::uint32_t count, std::uint32_t* out);

 private:
  static constexpr std::uint32_t kUnmade = 0xFFFFFFFFu;
  static constexpr std::uint32_t kOffGrid = 0xFFFFFFFFu;
  // The cell holding q, or kOffGrid.
  std::uint32_t cell_of(const MetricPoint& q) const;
  // The nearest entry of q's cell's list, or matcher's answer where it may differ.
  std::uint32_t search_cell(const MetricPoint& q, std::uint32_t cell, std::uint32_t hint);
  void make_cell(std::uint32_t cell);
  // A coarse cell joins 2 x 2 x 2 x 2 cells: its list holds every entry of theirs, so theirs
  // are made from its few entries instead of the whole palette.
  std::uint32_t make_coarse(const std::array<std::uint32_t, 4>& at);
  void cell_box(const std::array<std::uint32_t, 4>& first, const std::array<std::uint32_t, 4>& last,
                std::array<double, 4>& lo, std::array<double, 4>& hi) const;
  // Entries among `entries` (ascending) whose nearest reach of the box is within the least farthest reach.
  void keep_within(const std::uint16_t* entries, std::uint32_t count, const std::array<double, 4>& lo,
                   const std::array<double, 4>& hi, std::vector<std::uint16_t>& kept);

  const PaletteMatcher& matcher_;
  double alpha_weight_ = 0;
  bool usable_ = false;
  std::array<double, 4> low_{}, width_{}, inverse_{};
  std::array<std::uint32_t, 4> bins_{};
  struct Span {
    std::uint32_t start = kUnmade;  // where the cell's list begins in `lists_`, or kUnmade
    std::uint32_t count = 0;
  };
  std::vector<Span> spans_;  // per cell
  // Each list in ascending index order, with the entries' points beside it so a query reads one run.
  std::vector<std::uint16_t> lists_;
  std::vector<std::array<double, 4>> points_;  // exactly the entries' float coordinates
  std::array<std::vector<double>, 4> coords_;  // the entries' coordinates, one array an axis
  std::vector<double> reach_, far_;            // scratch for make_cell
  std::array<std::vector<double>, 4> picked_;  // the coarse list's coordinates, for its cells
  std::vector<std::uint16_t> all_, kept_;
  std::vector<std::uint32_t> cells_;  // scratch for nearest_many
  std::array<std::uint32_t, 4> coarse_bins_{};
  std::vector<Span> coarse_spans_;
  std::vector<std::uint16_t> coarse_lists_;
};

// The queries' own path is here, so that a dither's loop keeps its point in registers.

inline std::uint32_t NearestCells::cell_of(const MetricPoint& q) const {
  std::uint32_t cell = 0, scale = 1;
  bool inside = true;
  for (int k = 0; k < 4; ++k) {
    const double at = (double(q[std::size_t(k)]) - low_[k]) * inverse_[k];
    // NaN and points off the grid fail here.
    inside &= at >= 0 && at < bins_[std::size_t(k)];
    cell += std::uint32_t(inside ? at : 0) * scale;
    scale *= bins_[std::size_t(k)];
  }
  return inside ? cell : kOffGrid;
}

inline std::uint32_t NearestCells::search_cell(const MetricPoint& q, std::uint32_t cell, std::uint32_t hint) {
  if (spans_[cell].start == kUnmade) make_cell(cell);
  const Span span = spans_[cell];
  const std::uint16_t* list = lists_.data() + span.start;
  const std::array<double, 4>* points = points_.data() + span.start;
  const double q0 = q[0], q1 = q[1], q2 = q[2], q3 = q[3];
  // metric_distance's sum, from the same values.
  auto distance = [&](const std::array<double, 4>& p) {
    const double d0 = q0 - p[0], d1 = q1 - p[1], d2 = q2 - p[2], d3 = q3 - p[3];
    return d0 * d0 + d1 * d1 + d2 * d2 + alpha_weight_ * (d3 * d3);
  };
  // Lists ascend by index, so among equal distances the first seen stays; the choice is
  // branch-free, as which entry wins is unpredictable on a noisy image.
  std::uint32_t at = 0;
  double best_distance = distance(points[0]);
  for (std::uint32_t j = 1; j < span.count; ++j) {
    const double d = distance(points[j]);
    const std::uint32_t nearer = 0u - std::uint32_t(d < best_distance);
    at ^= (at ^ j) & nearer;
    best_distance = d < best_distance ? d : best_distance;
  }
  // Where the nearest distance is the squared first gap alone, the matcher's walk decides.
  const double g = q0 - points[at][0];
  if (g * g == best_distance) return matcher_.nearest_point(q, hint);
  return list[at];
}

inline std::uint32_t NearestCells::nearest(const MetricPoint& q, std::uint32_t hint) {
  const std::uint32_t cell = usable_ ? cell_of(q) : kOffGrid;
  if (cell == kOffGrid) return matcher_.nearest_point(q, hint);
  return search_cell(q, cell, hint);
}

}  // namespace vantolin::core
