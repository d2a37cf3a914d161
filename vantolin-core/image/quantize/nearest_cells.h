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

}  // namespace vantolin::core
