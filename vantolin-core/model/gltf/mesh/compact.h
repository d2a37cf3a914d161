// Compaction of glTF primitives: new vertex accessors holding only the vertices the index
// list uses, in order of first use, and the exact merge of vertices equal in every byte.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "vantolin-core/model/gltf/accessors/accessor_uses.h"
#include "vantolin-core/model/gltf/document/document.h"

namespace vantolin::core {

// Marks an old vertex that no new vertex stands for.
inline constexpr std::uint32_t kNoVertex = 0xFFFFFFFF;

// The new numbering of one primitive's vertices: one entry per old vertex.
struct VertexRemap {
  std::vector<std::uint32_t> map;
  std::uint32_t new_count = 0;
};

// The element count of the "indices" accessor, else of POSITION; none when the primitive
// does not exist or has neither.
std::optional<std::uint64_t> primitive_draw_count(const GltfDocument& document, std::uint64_t mesh,
                                                  std::uint64_t primitive);

// Gives the primitive an index accessor in the smallest fitting width and fresh vertex
// accessors holding only the new vertices; old accessors nothing uses any more are marked
// in `removed`. Without a map (or one with no new vertices) the map follows the first use
// of each vertex by the index list. A primitive without POSITION is left alone.
void compact_primitive(GltfDocument& document, std::uint64_t mesh, std::uint64_t primitive, const VertexRemap* remap,
                       RemovalMask& removed);

// Merges the used vertices that are equal in every byte of every attribute and morph-target
// element, then compacts with that merge.
void merge_identical_vertices(GltfDocument& document, std::uint64_t mesh, std::uint64_t primitive,
                              RemovalMask& removed);

// Removes the primitive and marks the accessors it named (indices first, then its vertex
// accessors) that no other place names any more.
void remove_primitive_with_accessors(GltfDocument& document, std::uint64_t mesh, std::uint64_t primitive,
                                     RemovalMask& removed);

// Appends the accessor, keeping the mask exactly as long as the accessor list; answers its
// index.
std::uint64_t push_accessor(GltfDocument& document, RemovalMask& removed, Accessor accessor);

// Points every member of the primitive's attributes (or of targets[target] when `in_target`)
// that names `from` at `to`; outside a target also "indices".
void repoint_primitive_accessor(JsonObject& root, std::uint64_t mesh, std::uint64_t primitive, bool in_target,
                                std::uint64_t target, std::uint64_t from, std::uint64_t to);

// The old accessor's elements moved to their new vertices: new vertex k takes old element
// source[k] (kNoVertex leaves it zero). An old vertex the accessor lacks gives zero (integers) or
// NaN (floats) components when `fill_missing`, else zero.
Accessor remap_vertex_accessor(const Accessor& old, std::span<const std::uint32_t> source, bool fill_missing);

}  // namespace vantolin::core
