// Simplification of every triangle primitive of a glTF document to a ratio of its indices
// by meshoptimizer's edge-collapse simplifier, with the compaction around it.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "foundation/result.h"
#include "vantolin-core/model/gltf/accessors/accessor_uses.h"
#include "vantolin-core/model/gltf/document/document.h"

namespace vantolin::core {

struct SimplifyOptions {
  double ratio = 0.5;   // the fraction of indices to keep
  double error = 0.01;  // the target error, relative to the mesh's extent
  bool lock_border = false;
};

// Gives unindexed primitives indices, turns strips and fans into lists, simplifies every
// triangle list by positions alone, drops the vertices no index names any more, removes
// primitives and meshes left empty and drops unused accessors. On a message the document
// is left part-way changed.
Result<void> simplify_primitives(GltfDocument& document, const SimplifyOptions& options);

using PrimitiveStep = std::function<Result<void>(GltfDocument& document, std::uint64_t mesh, std::uint64_t primitive,
                                                 RemovalMask& removed)>;

// Runs the step on every object primitive of every mesh; then removes a primitive whose
// draw count is 0 (with the accessors only it named) and a mesh left without primitives.
Result<void> visit_primitives(GltfDocument& document, RemovalMask& removed, const PrimitiveStep& step);

// First pass: every primitive but points and those already indexed gets an index accessor,
// identical vertices merged.
void ensure_primitive_indices(GltfDocument& document, std::uint64_t mesh, std::uint64_t primitive,
                              RemovalMask& removed);

// Second pass: one triangle primitive simplified to the options' ratio and error.
Result<void> simplify_primitive(GltfDocument& document, std::uint64_t mesh, std::uint64_t primitive,
                                RemovalMask& removed, const SimplifyOptions& options);

// The element count of the POSITION accessor (0 without one).
std::uint64_t primitive_vertex_count(const GltfDocument& document, std::uint64_t mesh, std::uint64_t primitive);

// The elements one after another, little-endian: the inverse of `typed_array_from_bytes`.
std::vector<std::uint8_t> typed_array_to_bytes(const TypedArray& array);

}  // namespace vantolin::core
