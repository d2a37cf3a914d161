// Triangle reordering for the post-transform vertex cache, by meshoptimizer.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace vantolin::core {

// The same triangles, each with its corners in their order, reordered for a vertex cache
// (the library's default score tables). A list that is no triangle list over the vertex
// count (a count not a multiple of 3, an index not below it) is answered as a copy.
std::vector<std::uint32_t> optimize_vertex_cache(std::span<const std::uint32_t> indices, std::uint32_t vertex_count);

}  // namespace vantolin::core
