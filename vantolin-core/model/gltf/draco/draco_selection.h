// Which primitives of a document are Draco-compressed, each with its accessor key, after
// accessors shared between differently keyed primitives have been given copies.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/result.h"
#include "vantolin-core/model/gltf/document/document.h"

namespace vantolin::core {

// A primitive's "indices" accessor and the accessors of its attributes, in ascending order
// (duplicates kept). Primitives with equal keys share one Draco encoding.
using DracoAccessorKey = std::vector<std::uint64_t>;

struct DracoPrimitive {
  std::uint64_t mesh = 0;
  std::uint64_t primitive = 0;  // position in the mesh's "primitives"
  DracoAccessorKey key;
  friend bool operator==(const DracoPrimitive&, const DracoPrimitive&) = default;
};

// The key of meshes[mesh].primitives[primitive], which must exist.
DracoAccessorKey primitive_accessor_key(const JsonObject& root, std::uint64_t mesh, std::uint64_t primitive);

// The indexed triangle primitives with a POSITION attribute, in document order. A primitive
// whose accessors an earlier, differently keyed one claimed gets copies of them appended to
// the document. Fails when a compressed accessor has another use, when compressed
// primitives share only some accessors, or when a plain primitive shares one.
Result<std::vector<DracoPrimitive>> list_draco_primitives(GltfDocument& document);

}  // namespace vantolin::core
