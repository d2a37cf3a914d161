// What a simplifier made of the generated grid, measured the same way whichever tool wrote it:
// its triangles, and how far its surface lies from the grid's own heights at the grid's points
// (the vertical distance as a share of the model's extent, the scale of a simplifier's error
// target). The grid is a height field over whole x and z, so every point lies under one triangle.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "vantolin-core/model/gltf/accessors/accessor.h"
#include "vantolin-core/model/gltf/document/document_helpers.h"
#include "vantolin-core/model/gltf/document/index_value.h"
#include "vantolin-core/model/gltf/read/read.h"

namespace vantolin::bench {

// Filled by measure_grid_output. The errors cover only grid points that some triangle reaches, so
// read them together with `uncovered`.
struct GridOutput {
  double triangles = 0;
  double max_error = 0, mean_error = 0;  // shares of the extent
  double uncovered = 0;                  // grid points under no triangle
};

// All primitives of all meshes merged into one list. An index counts vertices, not floats: vertex
// i starts at positions[3 * i].
struct GridTriangles {
  std::vector<float> positions;  // x, y, z
  std::vector<std::uint32_t> indices;
};

// Walks the meshes rather than the nodes, so positions stay as the accessors hold them. A failed
// load or a primitive without a usable POSITION gives up on the whole file instead of returning
// part of it.
inline std::optional<GridTriangles> grid_triangles(const std::vector<std::uint8_t>& glb) {
  auto document = core::load_gltf(glb);
  if (!document) return std::nullopt;
  GridTriangles out;
  for (std::size_t m = 0; m < core::mesh_count(document->root); ++m) {
    for (const core::JsonObject* primitive : core::mesh_primitives(document->root, m)) {
      const auto position = core::primitive_attribute_index(*primitive, "POSITION");
      const auto indices = core::json_index_value(primitive->get("indices"));
      if (!position || *position >= document->accessors.size()) return std::nullopt;
      // Taken before the append, so it is the number of vertices already merged: after a first
      // primitive of 100 vertices, the second's index 5 becomes 105.
      const auto base = static_cast<std::uint32_t>(out.positions.size() / 3);
      const std::vector<float> p = core::read_accessor_elements(document->accessors[*position]);
      out.positions.insert(out.positions.end(), p.begin(), p.end());
      const std::uint64_t count = p.size() / 3;
      if (indices && *indices < document->accessors.size()) {
        // An index without a value falls back to the primitive's first vertex, which keeps the
        // later indices grouped in the right threes.
        for (const auto& v : core::read_index_values(document->accessors[*indices], count))
          out.indices.push_back(base + v.value_or(0));
      } else {
        // With no usable index accessor the vertices are taken in stored order, three to a
        // triangle.
        for (std::uint64_t v = 0; v < count; ++v) out.indices.push_back(base + static_cast<std::uint32_t>(v));
      }
    }
  }
  return out;
}

// The error_code overload does not throw, so a file whose size can't be read gives an empty
// vector.
inline std::vector<std::uint8_t> file_bytes(const std::filesystem::path& file) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(file, ec);
  if (ec) return {};
  std::vector<std::uint8_t> bytes(size);
  std::ifstream(file, std::ios::binary).read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
  return bytes;
}

// `source` is the grid as generated, `output` what a tool wrote from it.
inline std::optional<GridOutput> measure_grid_output(const std::vector<std::uint8_t>& source,
                                                     const std::vector<std::uint8_t>& output) {
  const auto grid = grid_triangles(source);
  const auto made = grid_triangles(output);
  if (!grid || !made) return std::nullopt;
  std::uint32_t side = 0;
  float low = 0, high = 0;
  for (std::size_t v = 0; v < grid->positions.size(); v += 3) {
    // The largest x plus one is the number of points along a side: 708 cells give 709. The arrays
    // below use it for z too, so the grid must be square and start at 0.
    side = std::max(side, static_cast<std::uint32_t>(grid->positions[v]) + 1);
    low = std::min(low, grid->positions[v + 1]);
    high = std::max(high, grid->positions[v + 1]);
  }
  // NAN marks a point no triangle has reached; 0 could be a real height.
  std::vector<double> height(std::size_t{side} * side, 0), found(std::size_t{side} * side, NAN);
  for (std::size_t v = 0; v < grid->positions.size(); v += 3)
    height[std::size_t(grid->positions[v + 2]) * side + std::size_t(grid->positions[v])] = grid->positions[v + 1];
  // With 709 points a side and a smaller height span, the extent is 708, so a height off by 0.708
  // is an error of 0.001.
  const double extent = std::max<double>(side - 1, high - low);
  const std::vector<float>& p = made->positions;
  for (std::size_t t = 0; t + 2 < made->indices.size(); t += 3) {
    const float* a = &p[3 * std::size_t{made->indices[t]}];
    const float* b = &p[3 * std::size_t{made->indices[t + 1]}];
    const float* c = &p[3 * std::size_t{made->indices[t + 2]}];
    // Twice the signed area seen from above. Its sign cancels in the weights below, so either
    // winding works.
    const double area = double(b[0] - a[0]) * (c[2] - a[2]) - double(c[0] - a[0]) * (b[2] - a[2]);
    // A triangle that is upright or collapsed covers no area from above and would divide by zero.
    if (area == 0) continue;
    // Only whole points inside the triangle's bounding box are tested, clamped to the grid: x from
    // 1.2 to 3.7 leaves 2 and 3.
    const int x0 = std::max(0, int(std::ceil(std::min({a[0], b[0], c[0]}))));
    const int x1 = std::min(int(side) - 1, int(std::floor(std::max({a[0], b[0], c[0]}))));
    const int z0 = std::max(0, int(std::ceil(std::min({a[2], b[2], c[2]}))));
    const int z1 = std::min(int(side) - 1, int(std::floor(std::max({a[2], b[2], c[2]}))));
    for (int z = z0; z <= z1; ++z)
      for (int x = x0; x <= x1; ++x) {
        // Barycentric weights of the point in x and z. For a (0,0), b (2,0), c (0,2) the area is
        // 4, and point (1,1) gets 0, 0.5 and 0.5: halfway along the edge from b to c.
        const double wa = ((b[0] - x) * double(c[2] - z) - (c[0] - x) * double(b[2] - z)) / area;
        const double wb = ((c[0] - x) * double(a[2] - z) - (a[0] - x) * double(c[2] - z)) / area;
        const double wc = 1 - wa - wb;
        // The small tolerance keeps points on an edge from being lost to rounding in both
        // triangles that share it.
        if (wa < -1e-9 || wb < -1e-9 || wc < -1e-9) continue;
        // Where several triangles reach a point, the last one's height stays.
        found[std::size_t(z) * side + std::size_t(x)] = wa * a[1] + wb * b[1] + wc * c[1];
      }
  }
  GridOutput out;
  // Counts index triples, including the zero-area ones skipped above.
  out.triangles = double(made->indices.size() / 3);
  double sum = 0, covered = 0;
  for (std::size_t i = 0; i < found.size(); ++i) {
    if (std::isnan(found[i])) {
      ++out.uncovered;
      continue;
    }
    const double error = std::abs(found[i] - height[i]) / extent;
    out.max_error = std::max(out.max_error, error);
    sum += error;
    ++covered;
  }
  // The mean is over covered points; with none it is 0, and `uncovered` then equals the whole
  // grid.
  out.mean_error = covered ? sum / covered : 0;
  return out;
}

// The counters "triangles", "err_max", "err_mean" and "uncovered" of one tool's output.
inline void grid_output_counters(benchmark::State& state, const std::vector<std::uint8_t>& source,
                                 const std::vector<std::uint8_t>& output) {
  const auto measured = measure_grid_output(source, output);
  // If either file fails to read, the benchmark reports an error and none of the four counters is
  // set.
  if (!measured) {
    state.SkipWithError("the output did not read back");
    return;
  }
  state.counters["triangles"] = measured->triangles;
  state.counters["err_max"] = measured->max_error;
  state.counters["err_mean"] = measured->mean_error;
  state.counters["uncovered"] = measured->uncovered;
}

}  // namespace vantolin::bench
