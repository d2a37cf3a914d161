// Connected regions of a sheet: 8-connected labelling over runs of visible pixels with a
// union-find of the areas (the run-based two-row scan of Rosenfeld and Pfaltz, "Sequential
// operations in digital picture processing", 1966), and joining areas that lie within a gap.
#include <algorithm>
#include <limits>

#include "vantolin-core/image/sheet_split/split_steps.h"

namespace vantolin::core::split_detail {
namespace {

struct Area {
  std::uint32_t parent;
  std::uint32_t x0, y0, x1, y1;  // inclusive bounds
};

struct Run {
  std::uint32_t start, end;  // inclusive columns
  std::uint32_t area;
};

class Areas {
 public:
  std::uint32_t add(std::uint32_t x0, std::uint32_t x1, std::uint32_t y) {
    const auto id = static_cast<std::uint32_t>(areas_.size());
    areas_.push_back({id, x0, y, x1, y});
    return id;
  }
  std::uint32_t find(std::uint32_t id) {
    while (areas_[id].parent != id) {
      areas_[id].parent = areas_[areas_[id].parent].parent;
      id = areas_[id].parent;
    }
    return id;
  }
  // The earlier area (first seen in raster order) stays the root, so roots keep seed order.
  std::uint32_t unite(std::uint32_t root_a, std::uint32_t b) {
    const std::uint32_t root_b = find(b);
    if (root_a == root_b) return root_a;
    const std::uint32_t keep = std::min(root_a, root_b), gone = std::max(root_a, root_b);
    Area& k = areas_[keep];
    const Area& g = areas_[gone];
    k.x0 = std::min(k.x0, g.x0);
    k.y0 = std::min(k.y0, g.y0);
    k.x1 = std::max(k.x1, g.x1);
    k.y1 = std::max(k.y1, g.y1);
    areas_[gone].parent = keep;
    return keep;
  }
  void extend(std::uint32_t root, std::uint32_t x0, std::uint32_t x1, std::uint32_t y) {
    Area& a = areas_[root];
    a.x0 = std::min(a.x0, x0);
    a.x1 = std::max(a.x1, x1);
    a.y1 = std::max(a.y1, y);
  }
  std::vector<FrameRect> rects() const {
    std::vector<FrameRect> out;
    for (std::uint32_t i = 0; i < areas_.size(); ++i) {
      const Area& a = areas_[i];
      if (a.parent == i) out.push_back({a.x0, a.y0, a.x1 - a.x0 + 1, a.y1 - a.y0 + 1});
    }
    return out;
  }

 private:
  std::vector<Area> areas_;
};

// Appends the runs of pixels with alpha above the threshold in one row.
void find_runs(const std::uint8_t* row, std::uint32_t width, std::uint8_t threshold, std::vector<Run>& runs) {
  std::uint32_t x = 0;
  while (x < width) {
    while (x < width && row[std::size_t(x) * 4 + 3] <= threshold) ++x;
    if (x == width) break;
    const std::uint32_t start = x;
    while (x < width && row[std::size_t(x) * 4 + 3] > threshold) ++x;
    runs.push_back({start, x - 1, 0});
  }
}

}  // namespace

std::vector<FrameRect> label_regions(std::span<const std::uint8_t> pixels, std::uint32_t width, std::uint32_t height,
                                     std::uint8_t alpha_threshold) {
  Areas areas;
  std::vector<Run> above, current;
  for (std::uint32_t y = 0; y < height; ++y) {
    current.clear();
    find_runs(pixels.data() + std::size_t(y) * width * 4, width, alpha_threshold, current);
    std::size_t k = 0;
    for (Run& run : current) {
      // Runs above touch this one when they share a column or a corner.
      while (k < above.size() && std::uint64_t(above[k].end) + 1 < run.start) ++k;
      constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();
      std::uint32_t root = kNone;
      for (std::size_t j = k; j < above.size() && above[j].start <= std::uint64_t(run.end) + 1; ++j) {
        root = root == kNone ? areas.find(above[j].area) : areas.unite(root, above[j].area);
      }
      if (root == kNone) {
        run.area = areas.add(run.start, run.end, y);
      } else {
        areas.extend(root, run.start, run.end, y);
        run.area = root;
      }
    }
    std::swap(above, current);
  }
  return areas.rects();
}

namespace {

bool close(const FrameRect& a, const FrameRect& b, std::int64_t gap) {
  const std::int64_t dx =
      std::max(std::int64_t(b.x) - (std::int64_t(a.x) + a.width), std::int64_t(a.x) - (std::int64_t(b.x) + b.width));
  const std::int64_t dy =
      std::max(std::int64_t(b.y) - (std::int64_t(a.y) + a.height), std::int64_t(a.y) - (std::int64_t(b.y) + b.height));
  return std::max<std::int64_t>(std::max<std::int64_t>(dx, dy), 0) <= gap;
}

FrameRect bounds_of(const FrameRect& a, const FrameRect& b) {
  const std::uint32_t x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  const std::uint32_t x1 = std::max(a.x + a.width, b.x + b.width), y1 = std::max(a.y + a.height, b.y + b.height);
  return {x0, y0, x1 - x0, y1 - y0};
}

// Rectangles filed under the square cells they cover, so that a query looks only nearby.
class CellIndex {
 public:
  CellIndex(const std::vector<FrameRect>& rects, std::uint32_t gap) {
    std::uint64_t right = 1, bottom = 1;
    for (const FrameRect& r : rects) {
      right = std::max<std::uint64_t>(right, std::uint64_t(r.x) + r.width);
      bottom = std::max<std::uint64_t>(bottom, std::uint64_t(r.y) + r.height);
    }
    // Cells of at least the gap keep a query within a 3 × 3 block for small rectangles; 64
    // suits sheets of sprites 16 to 128 pixels across.
    cell_ = std::max<std::uint64_t>(gap, 64);
    columns_ = (right + cell_ - 1) / cell_;
    rows_ = (bottom + cell_ - 1) / cell_;
    cells_.resize(columns_ * rows_);
  }

  struct Span {
    std::uint64_t c0, c1, r0, r1;  // inclusive cell range
  };

  Span span_of(const FrameRect& r, std::int64_t grow) const {
    const auto cell = [&](std::int64_t v, std::uint64_t count) {
      if (v < 0) return std::uint64_t(0);
      return std::min<std::uint64_t>(std::uint64_t(v) / cell_, count - 1);
    };
    return {cell(std::int64_t(r.x) - grow, columns_), cell(std::int64_t(r.x) + r.width - 1 + grow, columns_),
            cell(std::int64_t(r.y) - grow, rows_), cell(std::int64_t(r.y) + r.height - 1 + grow, rows_)};
  }

  // Files `id` under the cells of `now` that `before` did not cover.
  void add(std::uint32_t id, const Span& now, const Span* before) {
    for (std::uint64_t r = now.r0; r <= now.r1; ++r) {
      for (std::uint64_t c = now.c0; c <= now.c1; ++c) {
        if (before && r >= before->r0 && r <= before->r1 && c >= before->c0 && c <= before->c1) continue;
        cells_[r * columns_ + c].push_back(id);
      }
    }
  }

  template <class Visit>
  void visit(const Span& s, Visit&& visit) {
    for (std::uint64_t r = s.r0; r <= s.r1; ++r) {
      for (std::uint64_t c = s.c0; c <= s.c1; ++c) {
        for (const std::uint32_t id : cells_[r * columns_ + c]) visit(id);
      }
    }
  }

 private:
  std::uint64_t cell_ = 64, columns_ = 1, rows_ = 1;
  std::vector<std::vector<std::uint32_t>> cells_;
};

}  // namespace

// Joining pairs in any order ends in the same rectangles: a joined rectangle only grows, so
// pairs that were close stay close, and the final groups are the closure of "lies within the
// gap". The rectangles end disjoint, so reading order does not depend on the list's order.
std::vector<FrameRect> join_regions(std::vector<FrameRect> rects, std::uint32_t gap) {
  if (rects.size() < 2) return rects;
  CellIndex index(rects, gap);
  const std::int64_t reach = gap;
  std::vector<bool> alive(rects.size(), true);
  std::vector<std::uint32_t> pending(rects.size());
  for (std::uint32_t i = 0; i < rects.size(); ++i) {
    pending[i] = std::uint32_t(rects.size()) - 1 - i;
    index.add(i, index.span_of(rects[i], 0), nullptr);
  }
  while (!pending.empty()) {
    const std::uint32_t id = pending.back();
    pending.pop_back();
    if (!alive[id]) continue;
    const FrameRect before = rects[id];
    // A rectangle `gap` empty columns away starts gap + 1 past the edge.
    index.visit(index.span_of(before, reach + 1), [&](std::uint32_t other) {
      if (other == id || !alive[other] || !close(rects[id], rects[other], reach)) return;
      rects[id] = bounds_of(rects[id], rects[other]);
      alive[other] = false;
    });
    if (rects[id] == before) continue;
    const auto old_span = index.span_of(before, 0);
    index.add(id, index.span_of(rects[id], 0), &old_span);
    pending.push_back(id);
  }
  std::vector<FrameRect> out;
  for (std::size_t i = 0; i < rects.size(); ++i) {
    if (alive[i]) out.push_back(rects[i]);
  }
  return out;
}

}  // namespace vantolin::core::split_detail
