// Grid distance transforms: exact Euclidean distances to seed texels, the signed transform of a
// mask, and edge seeds that carry a sub-pixel edge point with the distances to them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace sdf {

// All bits set: the grid has no seed.
inline constexpr std::uint32_t kNoSeed = 0xFFFFFFFF;

// Distances in texels between texel centres, and per texel the index y·W + x of its seed.
struct SeedDistances {
  std::vector<float> distance;
  std::vector<std::uint32_t> nearest;
};

// Where the shape's edge passes nearest to a seed texel, in texel index coordinates (texel
// (x, y) is at (x, y)), and the texel's signed distance from it (positive inside, −1..1).
struct SeedRecord {
  float edge_x = 0;
  float edge_y = 0;
  float offset = 0;
};

struct EdgeSeeds {
  std::vector<std::uint8_t> flags;  // non-zero for a seed texel
  std::vector<SeedRecord> records;  // one per texel, meaningful for seeds only
};

struct CoverageSeeds {
  std::vector<std::uint8_t> mask;  // non-zero inside
  EdgeSeeds seeds;
};

struct Gradient {
  float gx = 0;
  float gy = 0;
};

// Grids are W × H texels, row-major; W · H stays below 2^32. A grid without a seed measures
// W + H everywhere.
SeedDistances edt_with_seeds(std::span<const std::uint8_t> seeds, std::size_t width, std::size_t height);

// Inside texels: distance to the nearest outside texel − 0.5; outside: −(distance to inside − 0.5).
std::vector<float> signed_edt(std::span<const std::uint8_t> mask, std::size_t width, std::size_t height);

// Texels with a 4-neighbour of the other mask value.
std::vector<std::uint8_t> boundary_flags(std::span<const std::uint8_t> mask, std::size_t width, std::size_t height);

// A Sobel-like gradient with √2 weights; neighbours are clamped into the grid.
Gradient field_gradient(std::span<const float> values, std::size_t width, std::size_t height, std::size_t x,
                        std::size_t y);

// The signed distance from a texel's centre to an edge of direction (gx, gy) that leaves it
// coverage `a` (0..1).
float edge_offset(float gx, float gy, float a);

// Seeds where the coverage crosses `threshold`: partial texels and the texels that meet a texel
// of the other side.
CoverageSeeds coverage_seeds(std::span<const float> coverage, std::size_t width, std::size_t height, float threshold);

// Seeds on the boundary of `mask` (values ≥ 0), their offsets read from the field itself.
EdgeSeeds field_seeds(std::span<const float> values, std::span<const std::uint8_t> mask, std::size_t width,
                      std::size_t height);

// The signed distance of every texel to the edge point of its nearest seed.
std::vector<float> seeded_edge_distance(std::span<const std::uint8_t> mask, std::span<const std::uint8_t> seed_flags,
                                        std::span<const SeedRecord> records, std::size_t width, std::size_t height);

}  // namespace sdf
