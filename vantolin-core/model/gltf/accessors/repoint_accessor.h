// Pointing one primitive (or one of its morph targets) from an accessor to another.
#pragma once

#include <cstdint>
#include <optional>

#include "vantolin-core/model/gltf/document/document.h"

namespace vantolin::core {

// In meshes[mesh].primitives[primitive] (or, given a target, in that morph target of it),
// every attribute naming `from` names `to` instead: such a member is removed and appended
// again at the end of its object. Without a target an "indices" naming `from` is set in
// place; morph targets have no "indices".
void repoint_primitive_accessor(GltfDocument& document, std::uint64_t mesh, std::uint64_t primitive,
                                std::optional<std::uint64_t> target, std::uint64_t from, std::uint64_t to);

}  // namespace vantolin::core
