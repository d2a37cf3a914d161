// Pixel moves with their islands, rectangle restores, unused-texel fills, nearest-colour
// solidifying by a two-pass Euclidean distance transform, and texel patches.
#include "vantolin-core/model/qesh/uv_pixels.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace vantolin::core {

namespace {

// Moves, fills and patches texel values held in flat row-major arrays, either one byte or 32 bits
// wide. The anonymous namespace has one template per operation, and the public functions choose
// the instance from the grid's kind or the argument type. For a move, selection_footprint first
// rasterizes the masks, then move_texture_pixels edits the grid in place; move_texel_values
// returns its result as a new array instead. Both movers check everything before the first write,
// then clear vacated texels, then place moved ones. Patches come from changed_texels, and applying
// one yields its inverse.
bool whole(double x) { return std::isfinite(x) && std::trunc(x) == x; }

// The grid index texel (x, y) goes to, or none outside the width × height grid.
std::optional<std::uint64_t> target_index(const TexelTransform& t, std::uint64_t x, std::uint64_t y,
                                          std::uint64_t width, std::uint64_t height) {
  const double fx = static_cast<double>(x);
  const double fy = static_cast<double>(y);
  // Works on texel indices, not texel centres. With a = 0, b = -1, tx = 7, c = 1, d = 0, ty = 0 on
  // a grid 8 wide, texel (2, 3) goes to (4, 2), which is index 2 * 8 + 4 = 20.
  const double nx = t.a * fx + t.b * fy + t.tx;
  const double ny = t.c * fx + t.d * fy + t.ty;
  // Written as a negated conjunction so that a NaN also ends here; the casts below need values
  // that are in range.
  if (!(nx >= 0 && nx < static_cast<double>(width) && ny >= 0 && ny < static_cast<double>(height))) return std::nullopt;
  return static_cast<std::uint64_t>(ny) * width + static_cast<std::uint64_t>(nx);
}

// Half-open whole-texel bounds, ready for loops. The default value is empty, and clip_box returns
// it for a box with a NaN edge.
struct IntBox {
  std::uint64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // x1, y1 exclusive
};

// The box's texels within a width × height grid.
IntBox clip_box(const TexelBox& box, std::uint64_t width, std::uint64_t height) {
  // Texel x lies in [x0, x1) when ceil(x0) ≤ x < ceil(x1).
  const auto edge = [](double v, std::uint64_t size) {
    // Clamping comes before the cast because converting a negative or oversized double to an
    // unsigned integer is undefined. Edges 1.2 and 4.0 become 2 and 4, so texels 2 and 3 are
    // inside.
    return static_cast<std::uint64_t>(std::clamp(std::ceil(v), 0.0, static_cast<double>(size)));
  };
  // std::clamp passes a NaN through, so NaN edges have to be caught before edge() casts them.
  if (std::isnan(box.x0) || std::isnan(box.y0) || std::isnan(box.x1) || std::isnan(box.y1)) return {};
  IntBox out{edge(box.x0, width), edge(box.y0, height), edge(box.x1, width), edge(box.y1, height)};
  return out;
}

// Rows are tested eight bytes at a time: footprints are mostly empty.
bool row_empty(const std::uint8_t* row, std::uint64_t width) {
  std::uint64_t x = 0;
  for (; x + 8 <= width; x += 8) {
    std::uint64_t word;
    // memcpy reads the word without needing the row to be aligned to eight bytes.
    std::memcpy(&word, row + x, 8);
    if (word != 0) return false;
  }
  // The last width % 8 bytes, which no full word covers.
  for (; x < width; ++x)
    if (row[x] != 0) return false;
  return true;
}

// Finds the tight box around the non-zero texels, or none for an empty mask. A row whose set
// texels are 3 to 5 contributes first = 3 and last = 6, since the upper edge is exclusive.
std::optional<IntBox> footprint_bounds(std::span<const std::uint8_t> footprint, std::uint64_t width,
                                       std::uint64_t height) {
  std::optional<IntBox> box;
  for (std::uint64_t y = 0; y < height; ++y) {
    const std::uint8_t* row = footprint.data() + y * width;
    // Also guarantees that the two scans below stop: past this line the row holds at least one
    // non-zero byte.
    if (row_empty(row, width)) continue;
    std::uint64_t first = 0;
    while (row[first] == 0) ++first;
    std::uint64_t last = width;
    while (row[last - 1] == 0) --last;
    if (!box) {
      box = IntBox{first, y, last, y + 1};
    } else {
      // y0 needs no update, because rows are visited from top to bottom and the first non-empty
      // one set it.
      box->x0 = std::min(box->x0, first);
      box->x1 = std::max(box->x1, last);
      box->y1 = y + 1;
    }
  }
  return box;
}

// Copying variant of the move: it reads request.source and writes a separate array, so a texel is
// read with its old value even when its place has already been overwritten. The request is taken
// by value so that its target can be moved out rather than copied.
template <class T>
Result<PixelMoveOutcome<T>> move_values(PixelMoveRequest<T> request) {
  const TexelTransform& t = request.transform;
  if (!whole(t.a) || !whole(t.b) || !whole(t.c) || !whole(t.d) || !whole(t.tx) || !whole(t.ty)) {
    return fail("pixels only go to whole texels; the map has a fraction in it");
  }
  const std::uint64_t width = request.width;
  const std::uint64_t height = request.height;
  // Division detects a product that would wrap around 64 bits; a wrapped count could match the
  // array sizes by accident and let the loops index past them.
  const bool overflow = width != 0 && height > std::numeric_limits<std::uint64_t>::max() / width;
  const std::uint64_t texels = overflow ? 0 : width * height;
  // The footprint must match the grid exactly, while source and target may be longer; their extra
  // values are carried through unchanged.
  if (overflow || request.footprint.size() != texels || request.source.size() < texels ||
      (request.target && request.target->size() < texels)) {
    return fail("texture, grid and footprint disagree about the size");
  }

  // With std::monostate in the request the box stays absent, nothing is cleared or moved, and the
  // result is simply the target or the copy of the source.
  std::optional<IntBox> box;
  if (const auto* given = std::get_if<TexelBox>(&request.box)) {
    box = clip_box(*given, width, height);
  } else if (std::holds_alternative<FootprintBox>(request.box)) {
    box = footprint_bounds(request.footprint, width, height);
  }

  PixelMoveOutcome<T> out;
  out.pixels =
      request.target ? std::move(*request.target) : std::vector<T>(request.source.begin(), request.source.end());
  if (box && box->y1 > box->y0) {
    const auto& protect = request.protect;
    // Clearing is a complete pass of its own before any placing. When a shape moves by one texel,
    // most destinations are also vacated texels, and clearing them later would erase what had just
    // arrived.
    for (std::uint64_t y = box->y0; y < box->y1; ++y) {
      for (std::uint64_t x = box->x0; x < box->x1; ++x) {
        const std::uint64_t i = y * width + x;
        if (request.footprint[i] == 0) continue;
        // Protection only stops the clearing. The placing pass below does not consult it, so a
        // moved texel can still overwrite a protected one.
        if (protect && i < protect->size() && (*protect)[i] != 0) continue;
        out.pixels[i] = request.fill;
        ++out.cleared;
      }
    }
    for (std::uint64_t y = box->y0; y < box->y1; ++y) {
      for (std::uint64_t x = box->x0; x < box->x1; ++x) {
        const std::uint64_t i = y * width + x;
        if (request.footprint[i] == 0) continue;
        const auto at = target_index(t, x, y, width, height);
        if (!at) {
          ++out.dropped;
          continue;
        }
        // If several texels map to one target, the last in row order stays, and moved counts each
        // write rather than each distinct target.
        out.pixels[*at] = request.source[i];
        ++out.moved;
      }
    }
  }
  return out;
}

// The box is shifted first and clipped afterwards, and the same indices are then read and written.
// Columns 1 to 3 (exclusive) with dx = 2 copy columns 3 and 4 of the source onto columns 3 and 4
// of the target.
template <class T>
void copy_rect(std::span<const T> source, std::span<T> target, std::uint64_t width, std::uint64_t height,
               const TexelBox& box, double dx, double dy) {
  const IntBox b = clip_box(TexelBox{box.x0 + dx, box.y0 + dy, box.x1 + dx, box.y1 + dy}, width, height);
  if (b.x1 <= b.x0) return;
  // Both spans may be shorter than the grid. The copy stops at the end of the shorter one, and
  // since row starts only increase, the first start past it ends the loop.
  const std::size_t end = std::min(source.size(), target.size());
  for (std::uint64_t y = b.y0; y < b.y1; ++y) {
    const std::uint64_t from = y * width + b.x0;
    if (from >= end) return;
    const std::uint64_t n = std::min<std::uint64_t>(b.x1 - b.x0, end - from);
    std::copy_n(source.begin() + from, n, target.begin() + from);
  }
}

// Nearest covered texel of every texel of a w × h window; the index of it, or none when no
// texel is covered. Ties: the leftmost column, then the upper row.
std::vector<std::uint64_t> nearest_covered(std::span<const std::uint8_t> covered, std::uint64_t w, std::uint64_t h) {
  constexpr std::uint64_t kNone = std::numeric_limits<std::uint64_t>::max();
  std::vector<std::uint64_t> row_of(w * h, kNone);  // nearest covered row in the column
  // First stage, per column: the downward pass records the closest covered row at or above each
  // texel, and the upward pass replaces it where the one below is closer.
  for (std::uint64_t x = 0; x < w; ++x) {
    std::uint64_t last = kNone;
    for (std::uint64_t y = 0; y < h; ++y) {
      if (covered[y * w + x]) last = y;
      row_of[y * w + x] = last;
    }
    std::uint64_t below = kNone;
    for (std::uint64_t y = h; y-- > 0;) {
      if (covered[y * w + x]) below = y;
      if (below == kNone) continue;
      const std::uint64_t above = row_of[y * w + x];
      // The strict comparison keeps the upper row on equal distances. With rows 1 and 5 covered,
      // row 3 keeps 1 and row 4 takes 5.
      if (above == kNone || below - y < y - above) row_of[y * w + x] = below;
    }
  }

  std::vector<std::uint64_t> nearest(w * h, kNone);
  std::vector<std::uint64_t> kept(w);
  std::vector<double> left(w + 1);
  std::vector<double> f(w);
  // Second stage, per row: column q offers the squared distance (x - q)² + f[q], a parabola in x.
  // The lower envelope of these parabolas gives the best column for each x, in time linear in the
  // width.
  for (std::uint64_t y = 0; y < h; ++y) {
    std::uint64_t k = 0;
    bool any = false;
    for (std::uint64_t q = 0; q < w; ++q) {
      const std::uint64_t r = row_of[y * w + q];
      // A column with no covered texel offers no parabola, and its f entry stays unused.
      if (r == kNone) continue;
      const double dy = static_cast<double>(y) - static_cast<double>(r);
      f[q] = dy * dy;
      // The first usable column starts the envelope and is best everywhere until others cut into
      // it. kept holds the envelope's columns from left to right, and left[k] is where kept[k]
      // takes over.
      if (!any) {
        any = true;
        k = 0;
        kept[0] = q;
        left[0] = -std::numeric_limits<double>::infinity();
        left[1] = std::numeric_limits<double>::infinity();
        continue;
      }
      const double fq = f[q] + static_cast<double>(q) * static_cast<double>(q);
      // left[0] is −∞ and every intersection finite, so k never passes below 0.
      double s;
      for (;;) {
        const double p = static_cast<double>(kept[k]);
        // The x where the parabolas of kept[k] and q are equal. For column 0 with f = 4 and column
        // 3 with f = 0 it is (9 - 4) / 6, about 0.83: x = 0 stays with column 0 (4 against 9), x =
        // 1 goes to column 3 (5 against 4). q is larger than every kept column, so the divisor is
        // positive.
        s = (fq - (f[kept[k]] + p * p)) / (2 * static_cast<double>(q) - 2 * p);
        // If q takes over at or before the point where kept[k] starts, kept[k] is nowhere the
        // single best, so it is dropped and q is compared with the one before.
        if (s > left[k]) break;
        --k;
      }
      ++k;
      kept[k] = q;
      left[k] = s;
      // The infinite end marks the last parabola and stops the lookup below from running past it.
      left[k + 1] = std::numeric_limits<double>::infinity();
    }
    if (!any) continue;
    // j only moves forward because x increases along the row. At an exact crossing it stays, which
    // gives the tie to the left column.
    std::uint64_t j = 0;
    for (std::uint64_t x = 0; x < w; ++x) {
      while (left[j + 1] < static_cast<double>(x)) ++j;
      nearest[y * w + x] = row_of[y * w + kept[j]] * w + kept[j];
    }
  }
  return nearest;
}

// Works on the texture window alone: crops it out of the grid, fills the uncovered texels from the
// nearest covered ones, and writes the rows back. The footprint has no skirt here, so texels just
// outside a face are replaced too.
template <class T>
std::uint64_t solidify(std::vector<T>& pixels, const TexelGrid& grid, const UvMap& map) {
  const std::uint64_t w = grid.texture_width;
  const std::uint64_t h = grid.texture_height;
  const Footprint covered = crop_grid_u8(island_footprint(map, grid, 0), grid);
  const std::uint64_t count = static_cast<std::uint64_t>(std::count(covered.begin(), covered.end(), 1));
  // With nothing covered, nearest would hold no usable index, and with everything covered there is
  // nothing to fill. Past this line every texel has a nearest one, since one covered texel serves
  // its whole column and, through it, every row.
  if (count == 0 || count == covered.size()) return 0;
  std::vector<T> window;
  // The two croppers return different element types, so the branch has to be settled at compile
  // time.
  if constexpr (sizeof(T) == 1) {
    window = crop_grid_u8(pixels, grid);
  } else {
    window = crop_grid_rgba(pixels, grid);
  }
  const std::vector<std::uint64_t> nearest = nearest_covered(covered, w, h);
  std::uint64_t changed = 0;
  std::vector<T> out = window;
  for (std::uint64_t i = 0; i < window.size(); ++i) {
    if (covered[i]) continue;
    const T value = window[nearest[i]];
    if (out[i] != value) {
      out[i] = value;
      ++changed;
    }
  }
  // Whole rows go back; covered texels in them carry their old values, so only the counted ones
  // differ.
  for (std::uint64_t y = 0; y < h; ++y) {
    const std::uint64_t at = (grid.origin_y + y) * grid.grid_width + grid.origin_x;
    if (at >= pixels.size()) break;
    const std::uint64_t n = std::min<std::uint64_t>(w, pixels.size() - at);
    std::copy_n(out.begin() + y * w, n, pixels.begin() + at);
  }
  return changed;
}

template <class T>
std::uint64_t fill_uncovered(std::vector<T>& pixels, const Footprint& covered, T value) {
  std::uint64_t changed = 0;
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    // A texel past the end of the mask counts as uncovered and is filled.
    if (i < covered.size() && covered[i]) continue;
    if (pixels[i] != value) {
      pixels[i] = value;
      ++changed;
    }
  }
  return changed;
}

template <class T>
void changed_values(std::span<const T> before, std::span<const T> after, TexelPatch& patch) {
  // A step changes few texels of a large grid: equal blocks are passed over at memcmp's speed.
  constexpr std::size_t kBlock = 4096;
  const std::size_t common = std::min(before.size(), after.size());
  for (std::size_t start = 0; start < before.size(); start += kBlock) {
    const std::size_t end = std::min(before.size(), start + kBlock);
    // Only a block lying wholly inside both arrays may be compared in one go. One that passes the
    // end of `after` is walked texel by texel, because its missing part has to be recorded as
    // changed.
    if (end <= common && std::memcmp(before.data() + start, after.data() + start, (end - start) * sizeof(T)) == 0)
      continue;
    for (std::size_t i = start; i < end; ++i) {
      if (i >= after.size() || before[i] != after[i]) {
        patch.positions.push_back(static_cast<std::uint32_t>(i));
        patch.values.push_back(before[i]);
      }
    }
  }
}

// Each old value is saved just before it is overwritten, so the inverse lists positions in the
// order of the patch. Positions have to be distinct for the inverse to restore everything, as they
// are in patches from changed_values.
template <class T>
void swap_values(std::vector<T>& pixels, const TexelPatch& patch, TexelPatch& inverse) {
  const std::size_t n = std::min(patch.positions.size(), patch.values.size());
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint32_t at = patch.positions[i];
    // A position outside the grid is left out of the inverse as well, so undoing touches exactly
    // what was written.
    if (at >= pixels.size()) continue;
    inverse.positions.push_back(at);
    inverse.values.push_back(pixels[at]);
    pixels[at] = static_cast<T>(patch.values[i]);
  }
}

// move_values on the grid itself: only the footprint's box of source values is copied aside,
// so a step over a large grid touches no more memory than the islands it moves. The overlap
// count (moved texels landing on other islands' own texels) comes from the same walk.
template <class T>
Result<PixelMoveCounts> move_in_place(const PixelMovePlan& plan, std::vector<T>& pixels, T fill, std::uint64_t width,
                                      std::uint64_t height) {
  const TexelTransform& t = plan.transform;
  if (!whole(t.a) || !whole(t.b) || !whole(t.c) || !whole(t.d) || !whole(t.tx) || !whole(t.ty)) {
    return fail("pixels only go to whole texels; the map has a fraction in it");
  }
  const bool overflow = width != 0 && height > std::numeric_limits<std::uint64_t>::max() / width;
  const std::uint64_t texels = overflow ? 0 : width * height;
  if (overflow || plan.selected.size() != texels || pixels.size() < texels) {
    return fail("texture, grid and footprint disagree about the size");
  }
  PixelMoveCounts counts;
  const std::optional<IntBox> box = footprint_bounds(plan.selected, width, height);
  // An empty selection succeeds with zero counts and leaves the grid untouched.
  if (!box) return counts;
  const std::uint64_t box_w = box->x1 - box->x0;
  // The copy has to exist before clearing starts, since the pixels array is both source and
  // destination from here on. Rows are packed box_w apart, not width apart.
  std::vector<T> source(box_w * (box->y1 - box->y0));
  for (std::uint64_t y = box->y0; y < box->y1; ++y)
    std::copy_n(pixels.begin() + static_cast<std::ptrdiff_t>(y * width + box->x0), box_w,
                source.begin() + static_cast<std::ptrdiff_t>((y - box->y0) * box_w));
  const std::span<const std::uint8_t> protect(plan.others);
  for (std::uint64_t y = box->y0; y < box->y1; ++y) {
    for (std::uint64_t x = box->x0; x < box->x1; ++x) {
      const std::uint64_t i = y * width + x;
      if (plan.selected[i] == 0) continue;
      if (i < protect.size() && protect[i] != 0) continue;
      pixels[i] = fill;
    }
  }
  // Takes grid coordinates for the source texel and translates them into the packed copy. Overlap
  // is checked against the masks without a skirt, so landing on another island's margin is not
  // counted.
  const auto place = [&](std::uint64_t x, std::uint64_t y, std::uint64_t at) {
    pixels[at] = source[(y - box->y0) * box_w + (x - box->x0)];
    if (at < plan.others_core.size() && plan.others_core[at]) ++counts.overlap;
  };
  // Small whole coefficients step in integers, where every product is exact either way.
  const auto small = [](double v, double limit) { return std::fabs(v) <= limit; };
  constexpr double kCoefficient = 1 << 20, kOffset = 1e12;
  // With these limits a coordinate is below 2^50 + 2^50 + 10^12 in magnitude, far from overflowing
  // 64 bits and also under 2^53, so this path and the double path agree.
  if (small(t.a, kCoefficient) && small(t.b, kCoefficient) && small(t.c, kCoefficient) && small(t.d, kCoefficient) &&
      small(t.tx, kOffset) && small(t.ty, kOffset) && width < (1u << 30) && height < (1u << 30)) {
    const auto a = static_cast<std::int64_t>(t.a), b = static_cast<std::int64_t>(t.b);
    const auto c = static_cast<std::int64_t>(t.c), d = static_cast<std::int64_t>(t.d);
    const auto tx = static_cast<std::int64_t>(t.tx), ty = static_cast<std::int64_t>(t.ty);
    const auto w = static_cast<std::int64_t>(width), h = static_cast<std::int64_t>(height);
    for (std::uint64_t y = box->y0; y < box->y1; ++y) {
      const auto fy = static_cast<std::int64_t>(y);
      std::int64_t nx = a * static_cast<std::int64_t>(box->x0) + b * fy + tx;
      std::int64_t ny = c * static_cast<std::int64_t>(box->x0) + d * fy + ty;
      // One texel to the right adds (a, c) to the target, so the step belongs in the loop header:
      // the continue statements below must not skip it.
      for (std::uint64_t x = box->x0; x < box->x1; ++x, nx += a, ny += c) {
        if (plan.selected[y * width + x] == 0) continue;
        if (nx < 0 || nx >= w || ny < 0 || ny >= h) {
          ++counts.dropped;
          continue;
        }
        place(x, y, static_cast<std::uint64_t>(ny * w + nx));
      }
    }
    return counts;
  }
  // Larger coefficients or grids take the general path through target_index, with the same
  // counting and the same order of writes.
  for (std::uint64_t y = box->y0; y < box->y1; ++y) {
    for (std::uint64_t x = box->x0; x < box->x1; ++x) {
      if (plan.selected[y * width + x] == 0) continue;
      const auto at = target_index(t, x, y, width, height);
      if (!at) {
        ++counts.dropped;
        continue;
      }
      place(x, y, *at);
    }
  }
  return counts;
}

}  // namespace

// Widens the vertex selection to whole islands; the set absorbs repeats, so several vertices of
// one island count once. Each selected index must be a valid vertex of the map, as it is used
// unchecked.
PixelMovePlan selection_footprint(const UvMap& map, std::span<const std::uint64_t> selection, const TexelGrid& grid,
                                  const TexelTransform& transform, std::uint32_t fill_value) {
  std::set<std::uint32_t> islands;
  for (std::uint64_t v : selection) islands.insert(map.vertex_island[v]);
  PixelMovePlan plan;
  plan.selected = rasterize_islands(map, islands, grid, 1);
  plan.others = other_islands_footprint(map, islands, grid, 1);
  // The masks without and with a skirt serve different steps: `others` keeps texels from being
  // cleared, `others_core` decides what counts as an overlap.
  plan.others_core = other_islands_footprint(map, islands, grid, 0);
  plan.transform = transform;
  plan.fill = fill_value;
  return plan;
}

Result<PixelMoveOutcome<std::uint8_t>> move_texel_values(PixelMoveRequest<std::uint8_t> request) {
  return move_values(std::move(request));
}

Result<PixelMoveOutcome<std::uint32_t>> move_texel_values(PixelMoveRequest<std::uint32_t> request) {
  return move_values(std::move(request));
}

// The whole grid, scratch margin included, is the move's area, so islands may be moved into or out
// of the texture window without being dropped.
Result<PixelMoveCounts> move_texture_pixels(const PixelMovePlan& plan, PaintGrid& grid) {
  const std::uint64_t w = grid.grid.grid_width;
  const std::uint64_t h = grid.grid.grid_height;
  if (grid.kind == PaintKind::Indices)
    return move_in_place(plan, grid.indices, static_cast<std::uint8_t>(plan.fill), w, h);
  return move_in_place(plan, grid.rgba, plan.fill, w, h);
}

void copy_texel_rect(std::span<const std::uint8_t> source, std::span<std::uint8_t> target, std::uint64_t width,
                     std::uint64_t height, const TexelBox& box, double dx, double dy) {
  copy_rect(source, target, width, height, box, dx, dy);
}

void copy_texel_rect(std::span<const std::uint32_t> source, std::span<std::uint32_t> target, std::uint64_t width,
                     std::uint64_t height, const TexelBox& box, double dx, double dy) {
  copy_rect(source, target, width, height, box, dx, dy);
}

std::uint64_t shifted_overlap(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b, double dx, double dy,
                              std::uint64_t width, std::uint64_t height) {
  // Also keeps the modulo and division below from dividing by zero.
  if (width == 0) return 0;
  std::uint64_t count = 0;
  const std::uint64_t n = std::min<std::uint64_t>(a.size(), width * height);
  for (std::uint64_t i = 0; i < n; ++i) {
    if (a[i] == 0) continue;
    // Index 5 in a grid 4 wide is texel (1, 1); with dx = 1 and dy = 0 it lands at (2, 1), index
    // 6.
    const double x = static_cast<double>(i % width) + dx;
    const double y = static_cast<double>(i / width) + dy;
    if (!(x >= 0 && x < static_cast<double>(width) && y >= 0 && y < static_cast<double>(height))) continue;
    // A fractional shift matches no texel, so it yields a count of zero rather than a rounded one.
    if (std::trunc(x) != x || std::trunc(y) != y) continue;
    const std::uint64_t at = static_cast<std::uint64_t>(y) * width + static_cast<std::uint64_t>(x);
    if (at < b.size() && b[at]) ++count;
  }
  return count;
}

std::uint64_t fill_unused(PaintGrid& grid, const UvMap& map, std::uint32_t value) {
  // The footprint spans the whole grid, so the scratch margin is filled as well, unlike in
  // solidify_unused.
  const Footprint covered = island_footprint(map, grid.grid, 1);
  if (grid.kind == PaintKind::Indices) return fill_uncovered(grid.indices, covered, static_cast<std::uint8_t>(value));
  return fill_uncovered(grid.rgba, covered, value);
}

std::uint64_t solidify_unused(PaintGrid& grid, const UvMap& map) {
  if (grid.kind == PaintKind::Indices) return solidify(grid.indices, grid.grid, map);
  return solidify(grid.rgba, grid.grid, map);
}

std::optional<TexelPatch> apply_texel_patch(PaintGrid& grid, const TexelPatch& patch) {
  // Checked before any write, so a refused patch leaves the grid as it was.
  if (patch.kind != grid.kind) return std::nullopt;
  TexelPatch inverse;
  inverse.kind = patch.kind;
  if (grid.kind == PaintKind::Indices) {
    swap_values(grid.indices, patch, inverse);
  } else {
    swap_values(grid.rgba, patch, inverse);
  }
  return inverse;
}

std::optional<TexelPatch> changed_texels(const TexelValues& before, const TexelValues& after) {
  // Only the array belonging to the shared kind is compared below; values past the end of `before`
  // are not recorded.
  if (before.kind != after.kind) return std::nullopt;
  TexelPatch patch;
  patch.kind = before.kind;
  if (before.kind == PaintKind::Indices) {
    changed_values(before.indices, after.indices, patch);
  } else {
    changed_values(before.rgba, after.rgba, patch);
  }
  return patch;
}

}  // namespace vantolin::core
