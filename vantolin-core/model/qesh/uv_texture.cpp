// Island rasterisation by separating axes (a texel is covered when its square and a face
// overlap with positive area), skirts, background colours and paint grids.
#include "vantolin-core/model/qesh/uv_texture.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vantolin::core {

namespace {

// Turns UV faces into byte masks over a texel grid, and RGBA textures into paint grids and back.
// The three public footprint functions differ only in which islands they mark as drawn;
// rasterize_where then draws each face as a fan of triangles and grows the skirt around the
// touched area. build_paint_grid uses such a mask to find the background colour, fills the grid
// with it and sets the texture in the middle. The crop functions and painted_texture_rgba read
// that window out again.
struct Point {
  double x, y;
};

// Maps UV to grid coordinates, where the texture sits at the origin offset and v runs upwards
// while rows run downwards. With a 256-texel texture at origin 256, u = 0.5 gives x = 384 and v =
// 1 gives y = 256, the window's top edge.
Point grid_point(const UvMap& map, std::uint32_t corner, const TexelGrid& grid) {
  const double u = map.corner_uvs[2 * std::size_t{corner}];
  const double v = map.corner_uvs[2 * std::size_t{corner} + 1];
  return {u * static_cast<double>(grid.texture_width) + static_cast<double>(grid.origin_x),
          (1.0 - v) * static_cast<double>(grid.texture_height) + static_cast<double>(grid.origin_y)};
}

// The texel range [lo, hi] a coordinate range touches, clipped to [0, size − 1]; false when empty.
bool texel_range(double lo, double hi, std::uint64_t size, std::uint64_t& first, std::uint64_t& last) {
  if (size == 0) return false;
  // The range is deliberately generous: 2.3 to 4.6 gives texels 2 to 5, and the overlap test later
  // rejects 5. Clamping keeps both casts in range.
  const double a = std::max(0.0, std::floor(lo));
  const double b = std::min(static_cast<double>(size - 1), std::ceil(hi));
  if (!(a <= b)) return false;
  first = static_cast<std::uint64_t>(a);
  last = static_cast<std::uint64_t>(b);
  return true;
}

// Texels x0 ≤ x < x1, y0 ≤ y < y1 that may be set; empty while x1 is 0.
struct TouchedBox {
  std::uint64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  void add(std::uint64_t xa, std::uint64_t ya, std::uint64_t xb, std::uint64_t yb) {
    // x1 is exclusive and at least 1 for any box that is added, so 0 can stand for empty without a
    // separate flag.
    if (x1 == 0) {
      *this = {xa, ya, xb, yb};
      return;
    }
    x0 = std::min(x0, xa), y0 = std::min(y0, ya), x1 = std::max(x1, xb), y1 = std::max(y1, yb);
  }
};

void rasterize_triangle(const Point (&p)[3], const TexelGrid& grid, Footprint& out, TouchedBox& touched) {
  for (const Point& q : p) {
    // A NaN would slip through min and max in an order-dependent way, so such a triangle is
    // dropped before its bounds are taken.
    if (std::isnan(q.x) || std::isnan(q.y)) return;
  }
  const double min_x = std::min({p[0].x, p[1].x, p[2].x});
  const double max_x = std::max({p[0].x, p[1].x, p[2].x});
  const double min_y = std::min({p[0].y, p[1].y, p[2].y});
  const double max_y = std::max({p[0].y, p[1].y, p[2].y});
  std::uint64_t x_first, x_last, y_first, y_last;
  if (!texel_range(min_x, max_x, grid.grid_width, x_first, x_last)) return;
  if (!texel_range(min_y, max_y, grid.grid_height, y_first, y_last)) return;
  // The box may be larger than what is really set; grow_skirt only needs it to contain every set
  // texel.
  touched.add(x_first, y_first, x_last + 1, y_last + 1);

  // Per edge: its direction and the range of the triangle's values ex·py − ey·px.
  struct Axis {
    double ex, ey, lo, hi;
  };
  Axis axes[3];
  int axis_count = 0;
  for (int e = 0; e < 3; ++e) {
    const Point& s = p[e];
    const Point& t = p[(e + 1) % 3];
    const double ex = t.x - s.x;
    const double ey = t.y - s.y;
    // A zero-length edge has no direction. Its range would be 0 to 0, which the strict test below
    // could not pass for any texel, so the whole triangle would vanish.
    if (ex == 0 && ey == 0) continue;
    // Taking both minimum and maximum makes the result independent of whether the corners run
    // clockwise or counter-clockwise.
    double lo = ex * p[0].y - ey * p[0].x;
    double hi = lo;
    for (int k = 1; k < 3; ++k) {
      const double w = ex * p[k].y - ey * p[k].x;
      lo = std::min(lo, w);
      hi = std::max(hi, w);
    }
    axes[axis_count++] = {ex, ey, lo, hi};
  }

  const auto overlaps = [&](std::uint64_t x, double fy) {
    const double fx = static_cast<double>(x);
    // The x axis of the separating-axis test; the y axis is the same for the whole row and is
    // tested once in the loop below. Strict comparisons mean that sharing only a border is no
    // overlap.
    if (!(fx < max_x && fx + 1 > min_x)) return false;
    for (int a = 0; a < axis_count; ++a) {
      const Axis& ax = axes[a];
      const double c00 = ax.ex * fy - ax.ey * fx;
      const double c10 = ax.ex * fy - ax.ey * (fx + 1);
      const double c01 = ax.ex * (fy + 1) - ax.ey * fx;
      const double c11 = ax.ex * (fy + 1) - ax.ey * (fx + 1);
      // The texel's four corners projected on the edge's normal. If this range and the triangle's
      // do not overlap on some axis, a line separates the two shapes.
      const double lo = std::min({c00, c10, c01, c11});
      const double hi = std::max({c00, c10, c01, c11});
      if (!(lo < ax.hi && hi > ax.lo)) return false;
    }
    return true;
  };
  // Along a row every test is monotone in x, so the covered texels are one run: find its two
  // ends and fill between.
  for (std::uint64_t y = y_first; y <= y_last; ++y) {
    const double fy = static_cast<double>(y);
    if (!(fy < max_y && fy + 1 > min_y)) continue;
    std::uint64_t first = x_first;
    while (first <= x_last && !overlaps(first, fy)) ++first;
    // A row inside the bounds can still hold no covered texel, for example near a sharp tip.
    if (first > x_last) continue;
    std::uint64_t last = x_last;
    while (last > first && !overlaps(last, fy)) --last;
    std::uint8_t* row = out.data() + y * grid.grid_width;
    std::fill(row + first, row + last + 1, std::uint8_t{1});
  }
}

// One ring of neighbours per pass (the 3 × 3 dilation, as a row pass then a column pass).
// Only the touched box grown by the passes can change: the rest of a large grid is left alone.
void grow_skirt(Footprint& mask, std::uint64_t width, std::uint64_t height, std::uint64_t passes,
                const TouchedBox& touched) {
  if (width == 0 || height == 0 || touched.x1 == 0 || passes == 0) return;
  // After that many passes a set texel has already reached every edge of the grid, so more would
  // change nothing; the cap also bounds the sums below.
  passes = std::min(passes, std::max(width, height));
  const std::uint64_t x0 = touched.x0 > passes ? touched.x0 - passes : 0;
  const std::uint64_t y0 = touched.y0 > passes ? touched.y0 - passes : 0;
  const std::uint64_t x1 = std::min(width, touched.x1 + passes);
  const std::uint64_t y1 = std::min(height, touched.y1 + passes);
  const std::uint64_t w = x1 - x0;
  // Each pass reads the mask and writes here, then reads here and writes the mask. Working in
  // place would let a texel set a moment ago spread further within the same pass.
  Footprint rows(w * (y1 - y0));
  for (std::uint64_t pass = 0; pass < passes; ++pass) {
    for (std::uint64_t y = y0; y < y1; ++y) {
      const std::uint8_t* in = mask.data() + y * width;
      std::uint8_t* out = rows.data() + (y - y0) * w;
      for (std::uint64_t x = x0; x < x1; ++x) {
        // Only zeros lie beyond the grown box, so reading a neighbour outside it is harmless; just
        // the grid's own edges need a test. Two passes turn one texel into a 5 × 5 square.
        out[x - x0] = in[x] | (x > 0 ? in[x - 1] : 0) | (x + 1 < width ? in[x + 1] : 0);
      }
    }
    for (std::uint64_t y = y0; y < y1; ++y) {
      const std::uint8_t* mid = rows.data() + (y - y0) * w;
      // A row missing from the buffer is either outside the grid or out of the skirt's reach, so
      // it counts as empty.
      const std::uint8_t* up = y > y0 ? mid - w : nullptr;
      const std::uint8_t* down = y + 1 < y1 ? mid + w : nullptr;
      std::uint8_t* out = mask.data() + y * width + x0;
      for (std::uint64_t i = 0; i < w; ++i) {
        out[i] = mid[i] | (up ? up[i] : 0) | (down ? down[i] : 0);
      }
    }
  }
}

Footprint rasterize_where(const UvMap& map, const std::vector<bool>& drawn, const TexelGrid& grid,
                          std::uint64_t skirt) {
  Footprint out(grid.grid_width * grid.grid_height, 0);
  const std::size_t faces = map.face_offsets.empty() ? 0 : map.face_offsets.size() - 1;
  TouchedBox touched;
  for (std::size_t f = 0; f < faces; ++f) {
    const std::uint32_t begin = map.face_offsets[f];
    const std::uint32_t end = map.face_offsets[f + 1];
    // Faces with fewer than three corners have no triangle, and the first comparison keeps the
    // unsigned subtraction from wrapping.
    if (end < begin || end - begin < 3) continue;
    // The first corner decides for the whole face, which assumes that all corners of a face belong
    // to one island.
    const std::uint32_t island = map.vertex_island[map.corner_vertex[begin]];
    if (island >= drawn.size() || !drawn[island]) continue;
    const Point first = grid_point(map, begin, grid);
    // A face of five corners gives three triangles, all sharing its first corner. Their masks are
    // merged, so a texel touched by two of them is simply set twice.
    for (std::uint32_t m = begin + 1; m + 1 < end; ++m) {
      const Point tri[3] = {first, grid_point(map, m, grid), grid_point(map, m + 1, grid)};
      rasterize_triangle(tri, grid, out, touched);
    }
  }
  // Runs once after all faces, so the skirt surrounds their union.
  grow_skirt(out, grid.grid_width, grid.grid_height, skirt, touched);
  return out;
}

}  // namespace

// Island numbers beyond the map's count are ignored, and an empty set gives an empty mask.
Footprint rasterize_islands(const UvMap& map, const std::set<std::uint32_t>& islands, const TexelGrid& grid,
                            std::uint64_t skirt) {
  std::vector<bool> drawn(map.island_count, false);
  for (std::uint32_t i : islands) {
    if (i < drawn.size()) drawn[i] = true;
  }
  return rasterize_where(map, drawn, grid, skirt);
}

Footprint island_footprint(const UvMap& map, const TexelGrid& grid, std::uint64_t skirt) {
  return rasterize_where(map, std::vector<bool>(map.island_count, true), grid, skirt);
}

Footprint other_islands_footprint(const UvMap& map, const std::set<std::uint32_t>& islands, const TexelGrid& grid,
                                  std::uint64_t skirt) {
  std::vector<bool> drawn(map.island_count, true);
  for (std::uint32_t i : islands) {
    if (i < drawn.size()) drawn[i] = false;
  }
  return rasterize_where(map, drawn, grid, skirt);
}

namespace {

// Counts of 32-bit values with the index each was first seen at, in one flat table probed
// linearly and doubled at half full: a texture of a million colours must not allocate per colour.
template <class Count>
class ValueTally {
 public:
  // slot_of hands out a new slot with a count of 0, which still reads as empty. The caller has to
  // raise the count before asking for another value, or the slot may be reused or lost when the
  // table grows.
  struct Slot {
    std::uint32_t value = 0;
    Count count = 0;  // 0: an empty slot
    Count first = 0;
  };

  // The slot of the value, made with this first index when the value is new.
  std::size_t slot_of(std::uint32_t value, Count index) {
    std::size_t at = home(value);
    while (slots_[at].count != 0 && slots_[at].value != value) at = (at + 1) & mask_;
    if (slots_[at].count != 0) return at;
    // Staying at most half full guarantees that probing meets an empty slot and ends. The first
    // table of 1024 slots grows when the 513th distinct value arrives. Growing moves the slots, so
    // the place is searched again and indices obtained earlier no longer hold.
    if (2 * (used_ + 1) > slots_.size()) {
      grow();
      at = home(value);
      while (slots_[at].count != 0) at = (at + 1) & mask_;
    }
    slots_[at] = Slot{value, 0, index};
    ++used_;
    return at;
  }
  Slot& operator[](std::size_t at) { return slots_[at]; }
  const std::vector<Slot>& slots() const { return slots_; }

 private:
  std::size_t home(std::uint32_t value) const {
    // The product's top bits choose the slot: a shift of 54 leaves 10 bits for 1024 slots, and
    // each doubling lowers the shift by one to gain a bit. The mask and shift therefore have to
    // change together.
    return static_cast<std::size_t>((value * 0x9E3779B97F4A7C15ull) >> shift_) & mask_;
  }
  void grow() {
    std::vector<Slot> old(slots_.size() * 2);
    old.swap(slots_);
    mask_ = slots_.size() - 1;
    --shift_;
    for (const Slot& s : old) {
      if (s.count == 0) continue;
      std::size_t at = home(s.value);
      while (slots_[at].count != 0) at = (at + 1) & mask_;
      slots_[at] = s;
    }
  }

  std::vector<Slot> slots_ = std::vector<Slot>(1024);
  std::size_t mask_ = 1023;
  int shift_ = 64 - 10;
  std::size_t used_ = 0;
};

template <class Count>
std::optional<std::uint32_t> dominant_of(std::span<const std::uint32_t> values, std::uint64_t n,
                                         std::span<const std::uint8_t> mask) {
  ValueTally<Count> tally;
  std::size_t run = 0;  // the slot of the last value counted: texels come in runs of one colour
  bool counted = false;
  for (std::uint64_t i = 0; i < n; ++i) {
    if (i < mask.size() && mask[i] != 0) continue;
    const std::uint32_t v = values[i];
    // The table is only searched when the colour changes, so `run` is refreshed on each call that
    // could move the slots.
    if (!counted || tally[run].value != v) run = tally.slot_of(v, static_cast<Count>(i));
    ++tally[run].count;
    counted = true;
  }
  if (!counted) return std::nullopt;
  const typename ValueTally<Count>::Slot* best = nullptr;
  for (const auto& s : tally.slots()) {
    // Table order depends on hashing, so ties are settled by the smaller first index: of two
    // colours seen equally often, the one met earlier in the texture wins.
    if (s.count != 0 && (!best || s.count > best->count || (s.count == best->count && s.first < best->first)))
      best = &s;
  }
  return best->value;
}

}  // namespace

std::optional<std::uint32_t> dominant_colour(std::span<const std::uint32_t> values, std::uint64_t width,
                                             std::uint64_t height, std::span<const std::uint8_t> mask) {
  const std::uint64_t n = std::min<std::uint64_t>(width * height, values.size());
  // Narrow counts keep the table small for every texture a paint grid is made for.
  if (n <= std::numeric_limits<std::uint32_t>::max()) return dominant_of<std::uint32_t>(values, n, mask);
  return dominant_of<std::uint64_t>(values, n, mask);
}

std::uint32_t texture_background_colour(std::span<const std::uint32_t> values, std::uint64_t width,
                                        std::uint64_t height, const UvMap& map) {
  // The mask includes a one-texel skirt so that colours bleeding just past the islands do not
  // count as background. If nothing is left uncovered, the result is 0.
  const Footprint covered = island_footprint(map, texture_grid(width, height), 1);
  return dominant_colour(values, width, height, covered).value_or(0);
}

std::optional<PaintGrid> build_paint_grid(std::span<const std::uint8_t> rgba, std::uint64_t width, std::uint64_t height,
                                          const UvMap* map, std::uint64_t source_revision) {
  // Comparing by division avoids a product that could overflow; everything computed below relies
  // on the texel count being within kMaxPaintTexels.
  if (width != 0 && height > kMaxPaintTexels / width) return std::nullopt;
  const std::uint64_t texels = width * height;
  // Input shorter than the texture is accepted: incomplete pixels at the end are dropped, and
  // texels without data keep the background colour.
  std::vector<std::uint32_t> values(std::min<std::uint64_t>(texels, rgba.size() / 4));
  for (std::size_t i = 0; i < values.size(); ++i) {
    // Red goes into the low byte, so opaque red (255, 0, 0, 255) becomes 0xFF0000FF.
    // painted_texture_rgba unpacks in the same order, and the two must stay in step.
    values[i] = std::uint32_t{rgba[4 * i]} | std::uint32_t{rgba[4 * i + 1]} << 8 |
                std::uint32_t{rgba[4 * i + 2]} << 16 | std::uint32_t{rgba[4 * i + 3]} << 24;
  }
  const std::uint32_t background = map ? texture_background_colour(values, width, height, *map) : 0;

  PaintGrid out;
  out.kind = PaintKind::Rgba;
  out.source_revision = source_revision;
  TexelGrid& g = out.grid;
  // Larger textures get a half-size margin to limit memory. A 1024 × 1024 texture is exactly at
  // the threshold and gets a 3072 × 3072 grid; 2048 × 1024 gets margins of 1024 and 512 and a grid
  // of 4096 × 2048.
  const bool half = texels > 0x100000;
  g.texture_width = width;
  g.texture_height = height;
  g.origin_x = half ? (width + 1) / 2 : width;
  g.origin_y = half ? (height + 1) / 2 : height;
  g.grid_width = width + 2 * g.origin_x;
  g.grid_height = height + 2 * g.origin_y;
  out.rgba.assign(g.grid_width * g.grid_height, background);
  for (std::uint64_t y = 0; y < height; ++y) {
    const std::uint64_t from = y * width;
    if (from >= values.size()) break;
    const std::uint64_t n = std::min<std::uint64_t>(width, values.size() - from);
    std::copy_n(values.begin() + from, n, out.rgba.begin() + (g.origin_y + y) * g.grid_width + g.origin_x);
  }
  return out;
}

namespace {

// The result always has the full window size; texels that the values do not reach stay 0. Row
// starts only increase, so the first one past the end finishes the copy.
template <class T>
std::vector<T> crop(std::span<const T> values, const TexelGrid& grid) {
  std::vector<T> out(grid.texture_width * grid.texture_height, T{0});
  for (std::uint64_t y = 0; y < grid.texture_height; ++y) {
    const std::uint64_t from = (grid.origin_y + y) * grid.grid_width + grid.origin_x;
    if (from >= values.size()) break;
    const std::uint64_t n = std::min<std::uint64_t>(grid.texture_width, values.size() - from);
    std::copy_n(values.begin() + from, n, out.begin() + y * grid.texture_width);
  }
  return out;
}

}  // namespace

std::vector<std::uint8_t> crop_grid_u8(std::span<const std::uint8_t> values, const TexelGrid& grid) {
  return crop(values, grid);
}

std::vector<std::uint32_t> crop_grid_rgba(std::span<const std::uint32_t> values, const TexelGrid& grid) {
  return crop(values, grid);
}

std::optional<std::vector<std::uint8_t>> painted_texture_rgba(const PaintGrid& grid) {
  // An index grid holds no colours of its own, so there is nothing to unpack here.
  if (grid.kind != PaintKind::Rgba) return std::nullopt;
  const std::vector<std::uint32_t> window = crop_grid_rgba(grid.rgba, grid.grid);
  std::vector<std::uint8_t> out(window.size() * 4);
  for (std::size_t i = 0; i < window.size(); ++i) {
    for (int b = 0; b < 4; ++b) out[4 * i + b] = static_cast<std::uint8_t>(window[i] >> (8 * b));
  }
  return out;
}

}  // namespace vantolin::core
