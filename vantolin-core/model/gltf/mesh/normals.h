// Recomputed vertex normals of glTF triangle primitives: smooth (split at sharp edges),
// flat, or smart (groups learned from the file's own normals). Tangents are dropped.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "vantolin-core/model/gltf/accessors/accessor.h"
#include "vantolin-core/model/gltf/document/document.h"
#include "vantolin-core/common/settings/optimize_settings.h"

namespace vantolin::core {

// The corners of a primitive's triangles: an index list, or vertex k for corner k.
struct PrimitiveTriangles {
  std::optional<std::vector<std::uint32_t>> indices;
  std::uint64_t count = 0;  // elements
  std::uint64_t triangle_count() const { return count / 3; }
  std::uint32_t corner(std::uint64_t triangle, int k) const {
    const std::uint64_t at = 3 * triangle + static_cast<std::uint64_t>(k);
    return indices ? (*indices)[at] : static_cast<std::uint32_t>(at);
  }
};

struct FaceNormal {
  float unit[3];
  float area[3];  // the cross product: twice the triangle's area long
};

// Math.hypot of three values, as browsers compute it.
double js_hypot(double x, double y, double z);

// Rebuilds NORMAL of every eligible triangle primitive; never fails.
void recompute_normals(GltfDocument& document, const NormalSettings& settings);
// The smooth and flat methods for one eligible primitive.
void rebuild_primitive_normals(GltfDocument& document, std::uint64_t mesh, std::uint64_t primitive,
                               const NormalSettings& settings);
// The smart method for one eligible primitive that has NORMAL; vertices are never split.
void smart_primitive_normals(GltfDocument& document, std::uint64_t mesh, std::uint64_t primitive,
                             const NormalSettings& settings);

PrimitiveTriangles primitive_triangles(const GltfDocument& document, std::uint64_t mesh, std::uint64_t primitive,
                                       std::uint64_t vertex_count);
std::vector<FaceNormal> face_normals(std::span<const double> positions, const PrimitiveTriangles& triangles);
double corner_angle(std::span<const double> positions, const PrimitiveTriangles& triangles, std::uint64_t triangle,
                    std::uint32_t vertex);
// One element per list entry; entries past the data get zero (integers) or NaN (floats).
Accessor gather_accessor_elements(const Accessor& accessor, std::span<const std::uint32_t> sources);

}  // namespace vantolin::core
