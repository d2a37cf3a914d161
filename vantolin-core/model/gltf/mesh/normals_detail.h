// Pieces the smooth/flat and the smart normal methods share.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "vantolin-core/model/gltf/mesh/normals.h"

namespace vantolin::core::detail {

// Component `axis` of vertex `vertex`; NaN past the end of the values.
double position_component(std::span<const double> values, std::uint64_t vertex, int axis);
double sharp_cosine(const NormalSettings& settings);
// Adds the face vector of the triangle times its weight at the vertex.
void add_face_vector(std::array<double, 3>& acc, std::span<const double> positions, const PrimitiveTriangles& tris,
                     const FaceNormal& face, std::uint64_t triangle, std::uint32_t vertex, NormalWeighting weighting,
                     bool flat);
// A hash of three 64-bit patterns (a position's bits or grid key).
struct KeyHash {
  std::size_t operator()(const std::array<std::uint64_t, 3>& k) const {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (std::uint64_t w : k) h = (h ^ w) * 0x100000001b3ull + (h >> 29);
    return static_cast<std::size_t>(h);
  }
};
std::uint64_t append_accessor(GltfDocument& document, Accessor accessor);
Accessor vec3_f32_accessor(std::vector<float> normals);

}  // namespace vantolin::core::detail
