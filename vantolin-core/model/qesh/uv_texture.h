// Texel grids, island footprints and the paint grid: a texture inside a scratch margin.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <vector>

#include "vantolin-core/model/qesh/uv.h"

namespace vantolin::core {

// The whole grid (texture plus margin), the texture, and the grid texel of the texture's
// top-left texel. A UV (u, v) lies at x = u·texture_width + origin_x,
// y = (1 − v)·texture_height + origin_y; texel (x, y) has index y·grid_width + x.
struct TexelGrid {
  std::uint64_t grid_width = 0;
  std::uint64_t grid_height = 0;
  std::uint64_t texture_width = 0;
  std::uint64_t texture_height = 0;
  std::uint64_t origin_x = 0;
  std::uint64_t origin_y = 0;
  bool operator==(const TexelGrid&) const = default;
};

// The grid of a texture alone, without margin.
inline TexelGrid texture_grid(std::uint64_t width, std::uint64_t height) {
  return {width, height, width, height, 0, 0};
}

enum class PaintKind : std::uint64_t { Indices = 0, Rgba = 1 };

// The texture being painted. Rgba values hold R in the low byte; Indices grids hold palette
// indices, one byte a texel. Texels outside the texture window are scratch.
struct PaintGrid {
  PaintKind kind = PaintKind::Rgba;
  std::vector<std::uint8_t> indices;  // Indices grids
  std::vector<std::uint32_t> rgba;    // Rgba grids
  TexelGrid grid;
  std::uint64_t source_revision = 0;
  bool operator==(const PaintGrid&) const = default;
};

// The largest texture a paint grid is built for: 8192² texels (a 16384² grid of 1 GiB).
inline constexpr std::uint64_t kMaxPaintTexels = std::uint64_t{1} << 26;

using Footprint = std::vector<std::uint8_t>;  // one byte per grid texel, 1 where covered

// Texels whose square overlaps a face of the islands with positive area, grown by `skirt`
// rings of neighbours.
Footprint rasterize_islands(const UvMap& map, const std::set<std::uint32_t>& islands, const TexelGrid& grid,
                            std::uint64_t skirt);
Footprint island_footprint(const UvMap& map, const TexelGrid& grid, std::uint64_t skirt);
Footprint other_islands_footprint(const UvMap& map, const std::set<std::uint32_t>& islands, const TexelGrid& grid,
                                  std::uint64_t skirt);

// The most frequent value outside the mask (ties: the one seen first); none when nothing counts.
std::optional<std::uint32_t> dominant_colour(std::span<const std::uint32_t> values, std::uint64_t width,
                                             std::uint64_t height, std::span<const std::uint8_t> mask);
// The dominant colour of the texels no island (with a one-texel skirt) covers; 0 when none.
std::uint32_t texture_background_colour(std::span<const std::uint32_t> values, std::uint64_t width,
                                        std::uint64_t height, const UvMap& map);

// An Rgba grid with a margin of the texture's size on each side (half of it above 1,048,576
// texels) filled with the background colour; none above kMaxPaintTexels.
std::optional<PaintGrid> build_paint_grid(std::span<const std::uint8_t> rgba, std::uint64_t width, std::uint64_t height,
                                          const UvMap* map, std::uint64_t source_revision);

// The texture window of a grid buffer, zeros where the buffer is short.
std::vector<std::uint8_t> crop_grid_u8(std::span<const std::uint8_t> values, const TexelGrid& grid);
std::vector<std::uint32_t> crop_grid_rgba(std::span<const std::uint32_t> values, const TexelGrid& grid);

// The texture's RGBA bytes; none for an Indices grid.
std::optional<std::vector<std::uint8_t>> painted_texture_rgba(const PaintGrid& grid);

}  // namespace vantolin::core
