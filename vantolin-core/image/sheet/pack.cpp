// Packing prepared sprites into the smallest sheet: the candidate widths, one max-rects trial
// each, the fallback that leaves out what does not fit, and composing the sheet's pixels.
#include "vantolin-core/image/sheet/pack.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <stdexcept>

#include "vantolin-core/image/sheet/pack_steps.h"

namespace vantolin::core {
namespace sheet_detail {
namespace {

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

std::uint64_t saturating_mul(std::uint64_t a, std::uint64_t b) {
  return b != 0 && a > std::numeric_limits<std::uint64_t>::max() / b ? std::numeric_limits<std::uint64_t>::max()
                                                                     : a * b;
}

std::uint64_t isqrt(std::uint64_t a) {
  std::uint64_t r = static_cast<std::uint64_t>(std::sqrt(static_cast<long double>(a)));
  while (r > 0 && saturating_mul(r, r) > a) --r;
  while (saturating_mul(r + 1, r + 1) <= a) ++r;
  return r;
}

// The smallest power of two not below v (1 stays 1).
std::uint64_t round_up_pow2(std::uint64_t v) {
  std::uint64_t p = 1;
  while (p < v) p <<= 1;
  return p;
}

// The largest power of two not above v (v ≥ 1).
std::uint32_t round_down_pow2(std::uint32_t v) {
  // Comparing with v / 2 keeps the shift from overflowing: for 3000, p stops at 2048 because 2048
  // is above 1500.
  std::uint32_t p = 1;
  while (p <= v / 2) p <<= 1;
  return p;
}

// A box keeps its upright size whatever the placement, so a turned one swaps its sides here. An
// unplaced box also yields its upright width; callers check the state first.
std::uint64_t placed_width(const Placement& p, const Box& b) {
  return p.state == PlaceState::Turned ? b.height : b.width;
}

std::uint64_t placed_height(const Placement& p, const Box& b) {
  return p.state == PlaceState::Turned ? b.width : b.height;
}

}  // namespace

namespace {

// The sheet around placed boxes reaching `right` and `bottom` in the bin.
SheetSize size_of_extent(std::uint64_t right, std::uint64_t bottom, const PackSettings& settings) {
  // Each box carries its padding on the right and bottom, so the outermost padding is taken off
  // before the margins go on. Two boxes of 34 with padding 2 reach 68; with margin 1 the side is
  // 66 + 2 = 68, or 128 as a power of two. An empty extent still gives a side of 1 plus margins.
  const std::uint64_t margins = 2 * std::uint64_t(settings.margin);
  const auto side = [&](std::uint64_t extent) {
    return std::max<std::uint64_t>(extent > settings.padding ? extent - settings.padding : 0, 1) + margins;
  };
  SheetSize size{side(right), side(bottom)};
  if (settings.powerOfTwo) {
    size.width = round_up_pow2(size.width);
    size.height = round_up_pow2(size.height);
  }
  // The larger of two powers of two is still one, so squaring does not undo the rounding above.
  if (settings.square) size.width = size.height = std::max(size.width, size.height);
  return size;
}

}  // namespace

SheetSize sheet_size_for(std::span<const Placement> placements, std::span<const Box> boxes,
                         const PackSettings& settings) {
  std::uint64_t right = 0, bottom = 0;
  for (std::size_t i = 0; i < placements.size(); ++i) {
    if (placements[i].state == PlaceState::Unplaced) continue;
    right = std::max(right, placements[i].x + placed_width(placements[i], boxes[i]));
    bottom = std::max(bottom, placements[i].y + placed_height(placements[i], boxes[i]));
  }
  return size_of_extent(right, bottom, settings);
}

// Returns content widths in ascending order without margins or trailing padding; best_trial adds
// the padding for the bin. The ascending order matters, since the final tie-break there compares
// indices.
std::vector<std::uint64_t> candidate_widths(std::span<const Box> boxes, const PackSettings& settings,
                                            std::uint64_t usable_side) {
  const std::uint64_t v = usable_side;
  std::uint64_t widest = 0, area = 0;
  for (const Box& b : boxes) {
    // With quarter turns allowed a box can stand on its shorter side, so only that side sets the
    // least width.
    widest = std::max(widest, settings.rotate90 ? std::min(b.width, b.height) : b.width);
    area = saturating_add(area, saturating_mul(b.width, b.height));
  }
  const std::uint64_t root = std::min<std::uint64_t>(isqrt(area), std::numeric_limits<std::uint32_t>::max());
  const std::uint64_t least = widest > settings.padding ? widest - settings.padding : 0;
  std::vector<std::uint64_t> out;
  if (settings.powerOfTwo) {
    for (int k = 0; k <= 31; ++k) {
      const std::uint64_t p = std::uint64_t(1) << k;
      if (least <= p && p <= v) out.push_back(p);
    }
    return out;
  }
  const std::uint64_t f = std::max<std::uint64_t>(least, 1);
  // About 64 coarse steps span the range, never less than 1 apart: from 100 to 4096 the step is
  // 3996 / 64 = 62.
  const std::uint64_t d = std::max<std::uint64_t>((v > f ? v - f : 0) / 64, 1);
  for (std::uint64_t c = f; c <= v; c += d) out.push_back(c);
  // Every whole width within two coarse steps of √area is added, as the best sheets tend to be
  // near square. With a root of 1000 and a step of 62 that is 876 to 1124.
  const std::uint64_t from = std::max(root > 2 * d ? root - 2 * d : 0, f);
  const std::uint64_t to = std::min(root + 2 * d, v);
  for (std::uint64_t c = from; c <= to; ++c) out.push_back(c);
  // The coarse steps can jump past the full width, so it is added by itself; duplicates go below.
  out.push_back(v);
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

namespace {

// One finished packing: a placement per box, in the boxes' order, and the sheet size it leads to.
struct Trial {
  std::vector<Placement> placements;
  SheetSize size;
};

// The boxes' packing order: longer side, then area, both descending; then input order.
std::vector<std::size_t> packing_order(std::span<const Box> boxes) {
  std::vector<std::size_t> order(boxes.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    const std::uint64_t la = std::max(boxes[a].width, boxes[a].height);
    const std::uint64_t lb = std::max(boxes[b].width, boxes[b].height);
    if (la != lb) return la > lb;
    const std::uint64_t aa = boxes[a].width * boxes[a].height, ab = boxes[b].width * boxes[b].height;
    if (aa != ab) return aa > ab;
    // Equal boxes fall back to input order, which makes the result repeatable although std::sort
    // is not stable.
    return a < b;
  });
  return order;
}

std::uint64_t side_gap(const SheetSize& s) { return s.width > s.height ? s.width - s.height : s.height - s.width; }

// Runs a packing per candidate width and keeps the smallest sheet area, then the sheet nearest to
// square, then the lowest candidate index. When no width takes all boxes, one last packing at full
// size places what it can.
Trial best_trial(std::span<const Box> boxes, const PackSettings& settings, std::uint64_t limit, std::uint64_t usable) {
  const std::vector<std::size_t> order = packing_order(boxes);
  const std::vector<std::uint64_t> candidates = candidate_widths(boxes, settings, usable);
  // Trials near √A tend to win; running them first lets the others stop as soon as their
  // growing extent already makes a larger or too large sheet. The choice is the same as trying
  // every candidate in full and in order.
  std::uint64_t area = 0;
  for (const Box& b : boxes) area = saturating_add(area, saturating_mul(b.width, b.height));
  const std::uint64_t root = isqrt(area);
  // Holds indices into `candidates`, not widths, so that the tie-break can still use a candidate's
  // original position after sorting by distance.
  std::vector<std::size_t> tries(candidates.size());
  for (std::size_t i = 0; i < tries.size(); ++i) tries[i] = i;
  const auto distance = [&](std::size_t i) {
    return candidates[i] > root ? candidates[i] - root : root - candidates[i];
  };
  std::stable_sort(tries.begin(), tries.end(), [&](std::size_t a, std::size_t b) { return distance(a) < distance(b); });

  std::optional<Trial> best;
  std::size_t best_index = 0;
  const GiveUp give_up = [&](std::uint64_t right, std::uint64_t bottom) {
    // The sheet only grows as boxes are added.
    const SheetSize least = size_of_extent(right, bottom, settings);
    if (least.width > limit || least.height > limit) return true;
    // `best` is read through the reference, so the bound tightens with each better trial. The
    // comparison is strict because a sheet of equal area may still win on its shape or index.
    return best && least.width * least.height > best->size.width * best->size.height;
  };
  for (const std::size_t index : tries) {
    // The padding added to the bin lets the last box's trailing padding hang over the edge: a
    // width of 66 with padding 2 gives a bin of 68, room for two boxes of 34. The height is always
    // the full usable side, and the extent reached decides the sheet's height.
    auto placed = maxrects_place(boxes, order, candidates[index] + settings.padding, usable + settings.padding,
                                 settings.rotate90, PlaceMode::AllOrNothing, &give_up);
    if (!placed) continue;
    const SheetSize size = sheet_size_for(*placed, boxes, settings);
    if (size.width > limit || size.height > limit) continue;
    if (best) {
      const std::uint64_t a = size.width * size.height, best_area = best->size.width * best->size.height;
      if (a > best_area) continue;
      if (a == best_area) {
        const std::uint64_t g = side_gap(size), best_g = side_gap(best->size);
        // Trials run by distance from √area, so a later one can have a lower index and must then
        // replace an equal best.
        if (g > best_g || (g == best_g && index > best_index)) continue;
      }
    }
    best = Trial{std::move(*placed), size};
    best_index = index;
  }
  if (best) return std::move(*best);
  // Boxes that do not fit stay unplaced in this mode instead of ending the packing, so a result
  // comes back even when nothing was placed.
  auto placed = maxrects_place(boxes, order, usable + settings.padding, usable + settings.padding, settings.rotate90,
                               PlaceMode::WhatFits);
  const SheetSize size = sheet_size_for(*placed, boxes, settings);
  Trial fallback{std::move(*placed), size};
  fallback.size.width = std::min(fallback.size.width, limit);
  fallback.size.height = std::min(fallback.size.height, limit);
  return fallback;
}

// Draws a prepared sprite with its extruded border at box corner (bx, by).
void draw_sprite(PackedSheet& sheet, const PreparedSprite& sprite, std::uint64_t bx, std::uint64_t by, bool turned,
                 std::uint64_t extrude) {
  // The sprite's size as it lies on the sheet; the loops below walk the sheet and look up the
  // source pixel for each position.
  const std::uint64_t pw = turned ? sprite.height : sprite.width;
  const std::uint64_t ph = turned ? sprite.width : sprite.height;
  const std::uint64_t x_end = std::min<std::uint64_t>(bx + pw + 2 * extrude, sheet.width);
  const std::uint64_t y_end = std::min<std::uint64_t>(by + ph + 2 * extrude, sheet.height);
  // Maps an offset in the box to a sprite pixel, repeating the edge pixels in the border. With
  // extrude 2 and 5 pixels, offsets 0 to 8 give 0, 0, 0, 1, 2, 3, 4, 4, 4. n must be at least 1,
  // or n - 1 wraps.
  const auto clamp_to = [](std::uint64_t d, std::uint64_t e, std::uint64_t n) {
    return d < e ? 0 : std::min(d - e, n - 1);
  };
  for (std::uint64_t y = by; y < y_end; ++y) {
    const std::uint64_t cy = clamp_to(y - by, extrude, ph);
    std::uint8_t* row = sheet.pixels.data() + y * sheet.width * 4;
    for (std::uint64_t x = bx; x < x_end; ++x) {
      const std::uint64_t cx = clamp_to(x - bx, extrude, pw);
      // A turned sprite is stored a quarter turn clockwise.
      const std::uint64_t sx = turned ? cy : cx;
      // For a sprite 3 wide and 2 high the sheet's top left pixel reads row 1, column 0: the
      // source's bottom left corner comes to the top, as a clockwise turn requires.
      const std::uint64_t sy = turned ? sprite.height - 1 - cx : cy;
      const std::uint8_t* from = sprite.pixels.data() + (sy * sprite.width + sx) * 4;
      std::copy_n(from, 4, row + x * 4);
    }
  }
}

// Prepares all sprites, packs their boxes, then draws. `prepared`, `boxes`, the trial's placements
// and `slots` share the input's index, so none may be reordered or skip an entry. The first sprite
// that cannot be prepared fails the whole sheet.
Result<PackedSheet> pack(std::span<const SpriteInput> sprites, const PackSettings& settings) {
  if (sprites.empty()) return fail("No sprites to pack: open some images.");
  std::vector<PreparedSprite> prepared;
  prepared.reserve(sprites.size());
  for (const SpriteInput& sprite : sprites) {
    Result<PreparedSprite> p = prepare_sprite(sprite, settings);
    if (!p) return fail(p.error());
    prepared.push_back(std::move(*p));
  }
  // The extruded border lies on both sides, the padding only once: with padding 2 and extrude 1 a
  // 32×16 sprite takes a 36×20 box.
  const std::uint64_t grow = std::uint64_t(settings.padding) + 2 * std::uint64_t(settings.extrude);
  std::vector<Box> boxes;
  boxes.reserve(prepared.size());
  for (const PreparedSprite& p : prepared) boxes.push_back({p.width + grow, p.height + grow});

  std::uint32_t limit = std::min(std::max<std::uint32_t>(settings.maxSize, 1), kMaxSheetSide);
  // Rounding the limit down first means that rounding the sheet up later cannot pass it: a maximum
  // of 3000 becomes 2048.
  if (settings.powerOfTwo) limit = round_down_pow2(limit);
  // Leaves at least one usable texel and keeps the subtraction below from wrapping; a limit of 64
  // with margin 32 is refused.
  if (limit <= 2 * std::uint64_t(settings.margin)) {
    return fail("A margin of " + std::to_string(settings.margin) + " leaves no room in " + std::to_string(limit) + "×" +
                std::to_string(limit) + ".");
  }
  const std::uint64_t usable = limit - 2 * std::uint64_t(settings.margin);
  Trial trial = best_trial(boxes, settings, limit, usable);

  PackedSheet sheet;
  sheet.width = static_cast<std::uint32_t>(trial.size.width);
  sheet.height = static_cast<std::uint32_t>(trial.size.height);
  // Zero fill leaves margins, padding and unused space fully transparent, since drawing writes
  // only the sprites and their borders.
  sheet.pixels.assign(std::size_t(sheet.width) * sheet.height * 4, 0);
  sheet.slots.reserve(prepared.size());
  const std::uint64_t e = settings.extrude;
  for (std::size_t i = 0; i < prepared.size(); ++i) {
    PreparedSprite& p = prepared[i];
    const Placement& at = trial.placements[i];
    if (at.state == PlaceState::Unplaced) {
      // Left-out sprites still get a slot, so slots stay in step with the input.
      sheet.slots.push_back({false, 0});
      sheet.left_out.push_back({std::move(p.name), std::move(p.pixels), p.width, p.height});
      continue;
    }
    const bool turned = at.state == PlaceState::Turned;
    const std::uint64_t bx = at.x + settings.margin, by = at.y + settings.margin;
    draw_sprite(sheet, p, bx, by, turned, e);
    // Must come before the push to `placed`: its size at this point is the index the sprite is
    // about to get.
    sheet.slots.push_back({true, sheet.placed.size()});
    // The rectangle starts inside the extruded border, so a box at 36 with margin 1 and extrude 1
    // gives x = 38. Width and height are as stored on the sheet, while trim and source size keep
    // the unturned orientation.
    sheet.placed.push_back(PlacedSprite{
        .name = std::move(p.name),
        .trim_x = p.trim_x,
        .trim_y = p.trim_y,
        .source_width = p.source_width,
        .source_height = p.source_height,
        .x = static_cast<std::uint32_t>(bx + e),
        .y = static_cast<std::uint32_t>(by + e),
        .width = turned ? p.height : p.width,
        .height = turned ? p.width : p.height,
        .angle = p.angle,
        .turned = turned,
    });
  }
  return sheet;
}

}  // namespace
}  // namespace sheet_detail

// Turns both ways a container can fail to grow, no memory and a length beyond its maximum, into an
// ordinary error; other exceptions pass through.
Result<PackedSheet> pack_sheet(std::span<const SpriteInput> sprites, const PackSettings& settings) {
  try {
    return sheet_detail::pack(sprites, settings);
  } catch (const std::bad_alloc&) {
    return fail("There was not enough memory to pack the sheet: lower the scale or set spriteMax.");
  } catch (const std::length_error&) {
    return fail("There was not enough memory to pack the sheet: lower the scale or set spriteMax.");
  }
}

}  // namespace vantolin::core
