// The checked entry in front of meshoptimizer's edge-collapse simplifier (positions only):
// bad arguments become messages before the library, whose asserts are off, sees them.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "foundation/result.h"

namespace vantolin::core {

// The library's option bits, in their order.
enum class SimplifyFlag : std::uint8_t { LockBorder, Sparse, ErrorAbsolute, Prune };

struct SimplifiedIndices {
  std::vector<std::uint32_t> indices;
  double error = 0;  // the error reached, on the scale of the target error
};

struct SimplifiedMesh {
  std::vector<std::uint32_t> indices;
  float error = 0;
};

// Checks as a script-facing interface words them ("Assertion failed: {condition}"), maps
// the flags to option bits (Prune only with the experimental switch on) and simplifies.
Result<SimplifiedIndices> simplify_indices(bool experimental, std::span<const std::uint32_t> indices,
                                           std::span<const float> positions, std::uint32_t stride,
                                           double target_index_count, double target_error,
                                           std::span<const SimplifyFlag> flags);

// Checks the counts, stride, options and index range, then calls `meshopt_simplify`; the
// result keeps at least the target's indices unless the error bound stops it earlier.
Result<SimplifiedMesh> simplify_mesh(std::span<const std::uint32_t> indices, std::span<const float> positions,
                                     std::uint32_t stride, std::uint32_t target_index_count, float target_error,
                                     std::uint32_t options);

}  // namespace vantolin::core
