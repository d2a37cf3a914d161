// MaxRects bin packing with the best-short-side-fit rule (J. Jylänki, "A Thousand Ways to Pack
// the Bin – A Practical Approach to Two-Dimensional Rectangle Bin Packing", 2010).
#include <algorithm>
#include <limits>

#include "vantolin-core/image/sheet/pack_steps.h"

namespace vantolin::core::sheet_detail {
namespace {

// A free rectangle by its edges: [x, right) × [y, bottom).
struct FreeRect {
  std::uint64_t x, y, right, bottom;
};

struct Fit {
  std::size_t index = std::numeric_limits<std::size_t>::max();
  bool turned = false;
  std::uint64_t shorter = std::numeric_limits<std::uint64_t>::max();
  std::uint64_t longer = std::numeric_limits<std::uint64_t>::max();

  // Keeps the first fit unless a later one leaves a smaller short side, or an equal short side
  // and a smaller long side.
  void consider(std::size_t i, bool turn, std::uint64_t w, std::uint64_t h, std::uint64_t free_w,
                std::uint64_t free_h) {
    if (w > free_w || h > free_h) return;
    const std::uint64_t a = free_w - w, b = free_h - h;
    const std::uint64_t s = std::min(a, b), l = std::max(a, b);
    if (s < shorter || (s == shorter && l < longer)) *this = {i, turn, s, l};
  }
};

// Rebuilds the free list around the placed rectangle p, in list order: an overlapped rectangle
// is replaced by its left, right, top and bottom pieces. Rectangles the placement does not touch
// are never contained in another (the list was pruned before, and a piece lies inside its
// overlapped parent), so only the pieces need the containment test: a piece goes when another
// rectangle strictly contains it or an earlier one equals it, which is what pruning the whole
// list in order leaves.
void split_free_list(std::vector<FreeRect>& free, const FreeRect& p, std::vector<FreeRect>& next,
                     std::vector<std::size_t>& pieces) {
  next.clear();
  pieces.clear();
  const auto piece = [&](const FreeRect& r) {
    pieces.push_back(next.size());
    next.push_back(r);
  };
  for (const FreeRect& f : free) {
    if (f.x >= p.right || f.right <= p.x || f.bottom <= p.y || f.y >= p.bottom) {
      next.push_back(f);
      continue;
    }
    if (f.x < p.x) piece({f.x, f.y, p.x, f.bottom});
    if (f.right > p.right) piece({p.right, f.y, f.right, f.bottom});
    if (f.y < p.y) piece({f.x, f.y, f.right, p.y});
    if (f.bottom > p.bottom) piece({f.x, p.bottom, f.right, f.bottom});
  }
  for (const std::size_t i : pieces) {
    const FreeRect n = next[i];
    for (std::size_t j = 0; j < next.size(); ++j) {
      const FreeRect& g = next[j];
      if (j == i || g.x > n.x || g.y > n.y || g.right < n.right || g.bottom < n.bottom) continue;
      const bool same = g.x == n.x && g.y == n.y && g.right == n.right && g.bottom == n.bottom;
      if (same && j > i) continue;
      next[i].right = next[i].x;  // dropped: pieces are never empty otherwise
      break;
    }
  }
  free.clear();
  for (const FreeRect& f : next) {
    if (f.right != f.x) free.push_back(f);
  }
}

}  // namespace

std::optional<std::vector<Placement>> maxrects_place(std::span<const Box> boxes, std::span<const std::size_t> order,
                                                     std::uint64_t bin_width, std::uint64_t bin_height, bool turns,
                                                     PlaceMode mode, const GiveUp* give_up) {
  std::vector<Placement> placements(boxes.size());
  std::vector<FreeRect> free{{0, 0, bin_width, bin_height}}, next;
  std::vector<std::size_t> pieces;
  std::uint64_t right = 0, bottom = 0;
  for (const std::size_t index : order) {
    const Box& box = boxes[index];
    const bool try_turn = turns && box.width != box.height;
    Fit fit;
    for (std::size_t i = 0; i < free.size(); ++i) {
      const std::uint64_t fw = free[i].right - free[i].x, fh = free[i].bottom - free[i].y;
      fit.consider(i, false, box.width, box.height, fw, fh);
      if (try_turn) fit.consider(i, true, box.height, box.width, fw, fh);
    }
    if (fit.index == std::numeric_limits<std::size_t>::max()) {
      if (mode == PlaceMode::AllOrNothing) return std::nullopt;
      continue;
    }
    Placement& p = placements[index];
    p.x = free[fit.index].x;
    p.y = free[fit.index].y;
    p.state = fit.turned ? PlaceState::Turned : PlaceState::Upright;
    const FreeRect used{p.x, p.y, p.x + (fit.turned ? box.height : box.width),
                        p.y + (fit.turned ? box.width : box.height)};
    split_free_list(free, used, next, pieces);
    right = std::max(right, used.right);
    bottom = std::max(bottom, used.bottom);
    if (give_up && (*give_up)(right, bottom)) return std::nullopt;
  }
  return placements;
}

}  // namespace vantolin::core::sheet_detail
