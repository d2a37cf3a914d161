// Vertex-cache reordering by meshoptimizer (after Forsyth, "Linear-Speed Vertex Cache
// Optimisation", 2006).
#include "vantolin-core/model/meshopt/vertex_cache.h"

#include <meshoptimizer.h>

#include <algorithm>

namespace vantolin::core {

std::vector<std::uint32_t> optimize_vertex_cache(std::span<const std::uint32_t> indices, std::uint32_t vertex_count) {
  std::vector<std::uint32_t> out(indices.size(), 0);
  if (indices.empty() || vertex_count == 0) return out;
  // Lists cooked from files come unchecked, and the library's asserts are off.
  if (indices.size() % 3 != 0 ||
      std::any_of(indices.begin(), indices.end(), [&](std::uint32_t i) { return i >= vertex_count; })) {
    return std::vector<std::uint32_t>(indices.begin(), indices.end());
  }
  meshopt_optimizeVertexCache(out.data(), indices.data(), indices.size(), vertex_count);
  return out;
}

}  // namespace vantolin::core
