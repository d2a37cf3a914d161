// Texture pixels that follow their islands: moves by whole texels, turns and flips, restoring
// rectangles, filling or solidifying unused texels, and reversible texel patches.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "foundation/result.h"
#include "vantolin-core/model/qesh/uv.h"
#include "vantolin-core/model/qesh/uv_texture.h"
#include "vantolin-core/model/qesh/uv_transform.h"

namespace vantolin::core {

// Values written at grid positions; applying the patch made from the overwritten values
// undoes it. Indices patches hold their bytes in the low byte of each value.
struct TexelPatch {
  PaintKind kind = PaintKind::Rgba;
  std::vector<std::uint32_t> positions;
  std::vector<std::uint32_t> values;
  bool operator==(const TexelPatch&) const = default;
};

// The texels x0 ≤ x < x1, y0 ≤ y < y1.
struct TexelBox {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool operator==(const TexelBox&) const = default;
};

struct PixelMovePlan {
  Footprint selected;        // the moving islands, one-texel skirt
  Footprint others;          // every other island, one-texel skirt
  Footprint others_core;     // every other island, no skirt
  TexelTransform transform;  // texel-index form
  std::uint32_t fill = 0;    // vacated texels; Indices grids use the low byte
};

// Asks move_texel_values for the bounding box of the footprint's set texels.
struct FootprintBox {};

template <class T>
struct PixelMoveRequest {
  std::variant<std::monostate, TexelBox, FootprintBox> box;
  std::optional<std::vector<T>> target;  // absent: a copy of the source
  std::span<const T> source;
  std::span<const std::uint8_t> footprint;
  std::uint64_t width = 0;
  std::uint64_t height = 0;
  std::optional<std::span<const std::uint8_t>> protect;  // texels never cleared
  TexelTransform transform;                              // texel-index form
  T fill{};
};

template <class T>
struct PixelMoveOutcome {
  std::vector<T> pixels;
  std::uint64_t moved = 0;
  std::uint64_t cleared = 0;
  std::uint64_t dropped = 0;  // targets outside the grid
};

struct PixelMoveCounts {
  std::uint64_t dropped = 0;
  std::uint64_t overlap = 0;  // moved texels landing on other islands' own texels
  bool operator==(const PixelMoveCounts&) const = default;
};

PixelMovePlan selection_footprint(const UvMap& map, std::span<const std::uint64_t> selection, const TexelGrid& grid,
                                  const TexelTransform& transform, std::uint32_t fill);

// Moves the texels of the footprint (reading the unchanged source), clears the vacated ones
// that are not protected; a message for a fractional transform or disagreeing sizes.
Result<PixelMoveOutcome<std::uint8_t>> move_texel_values(PixelMoveRequest<std::uint8_t> request);
Result<PixelMoveOutcome<std::uint32_t>> move_texel_values(PixelMoveRequest<std::uint32_t> request);

// The grid is unchanged on failure.
Result<PixelMoveCounts> move_texture_pixels(const PixelMovePlan& plan, PaintGrid& grid);

// Copies the box moved by (dx, dy), clipped to the grid, from source to the same positions of target.
void copy_texel_rect(std::span<const std::uint8_t> source, std::span<std::uint8_t> target, std::uint64_t width,
                     std::uint64_t height, const TexelBox& box, double dx, double dy);
void copy_texel_rect(std::span<const std::uint32_t> source, std::span<std::uint32_t> target, std::uint64_t width,
                     std::uint64_t height, const TexelBox& box, double dx, double dy);

// Texels of a that land on texels of b when moved by (dx, dy).
std::uint64_t shifted_overlap(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b, double dx, double dy,
                              std::uint64_t width, std::uint64_t height);

// Every texel outside the islands' one-texel skirt takes the value; the number changed.
std::uint64_t fill_unused(PaintGrid& grid, const UvMap& map, std::uint32_t value);

// Every uncovered texel of the texture window takes the colour of its nearest covered texel
// (Felzenszwalb and Huttenlocher, "Distance Transforms of Sampled Functions", 2012); the
// number changed. The scratch margin is left as it is.
std::uint64_t solidify_unused(PaintGrid& grid, const UvMap& map);

// The inverse patch; none when the kinds differ.
std::optional<TexelPatch> apply_texel_patch(PaintGrid& grid, const TexelPatch& patch);

// One store's pixels of either kind.
struct TexelValues {
  PaintKind kind = PaintKind::Rgba;
  std::span<const std::uint8_t> indices;
  std::span<const std::uint32_t> rgba;
};

inline TexelValues texel_values(const PaintGrid& grid) { return {grid.kind, grid.indices, grid.rgba}; }

// Every position of `before` whose value differs in `after` (or lies past its end), with
// before's value: the patch that undoes the change. None when the kinds differ.
std::optional<TexelPatch> changed_texels(const TexelValues& before, const TexelValues& after);

}  // namespace vantolin::core
