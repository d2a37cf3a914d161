// Every place a glTF document names an accessor: the walk, the use count, the remap and
// the dropping of accessors with the renumbering of every reference.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "vantolin-core/model/gltf/document/document.h"

namespace vantolin::core {

// The places, each with the array positions that lead to it (positions count every
// element of their array, objects or not).
namespace accessor_use {
struct Attribute {  // meshes[mesh].primitives[primitive].attributes[semantic]
  std::uint64_t mesh = 0;
  std::uint64_t primitive = 0;
  std::string semantic;
};
struct Indices {  // meshes[mesh].primitives[primitive].indices
  std::uint64_t mesh = 0;
  std::uint64_t primitive = 0;
};
struct TargetAttribute {  // meshes[mesh].primitives[primitive].targets[target][semantic]
  std::uint64_t mesh = 0;
  std::uint64_t primitive = 0;
  std::uint64_t target = 0;
  std::string semantic;
};
struct InverseBindMatrices {  // skins[skin].inverseBindMatrices
  std::uint64_t skin = 0;
};
struct SamplerInput {  // animations[animation].samplers[sampler].input
  std::uint64_t animation = 0;
  std::uint64_t sampler = 0;
};
struct SamplerOutput {  // animations[animation].samplers[sampler].output
  std::uint64_t animation = 0;
  std::uint64_t sampler = 0;
};
struct InstanceAttribute {  // nodes[node].extensions.EXT_mesh_gpu_instancing.attributes[semantic]
  std::uint64_t node = 0;
  std::string semantic;
};
}  // namespace accessor_use

using AccessorUse = std::variant<accessor_use::Attribute, accessor_use::Indices, accessor_use::TargetAttribute,
                                 accessor_use::InverseBindMatrices, accessor_use::SamplerInput,
                                 accessor_use::SamplerOutput, accessor_use::InstanceAttribute>;

// The use as messages quote it: Indices { mesh: 0, primitive: 1 }, semantics in quotes.
std::string accessor_use_text(const AccessorUse& use);

// One entry per accessor from 0; true drops the accessor. Entries beyond the accessors are
// ignored and accessors beyond the mask stay.
using RemovalMask = std::vector<bool>;

// Every place that exists, in order: all meshes (per primitive its attributes, indices and
// targets), then skins, animations and instancing nodes. The value is whatever is stored
// there; the visitor applies the index test itself.
void for_each_accessor_use(const GltfDocument& document,
                           const std::function<void(AccessorUse use, const JsonValue& value)>& visit);

// The places whose value is an index equal to `accessor`.
std::size_t count_accessor_uses(const GltfDocument& document, std::uint64_t accessor);

// Asks `map` for every place holding an index, in walk order: a new index replaces it,
// none removes the member. Other places are not shown to the map. Only `root` changes.
void remap_accessor_refs(
    GltfDocument& document,
    const std::function<std::optional<std::uint64_t>(const AccessorUse& use, std::uint64_t index)>& map);

// Drops the masked accessors, keeps the others in order with dense new indices, and
// rewrites every reference; a reference to a dropped accessor is removed, and one to no
// accessor at all stays as it is.
void retain_accessors(GltfDocument& document, const RemovalMask& removed);

// One (semantic, accessor) pair of an attributes object.
struct AttributeAccessor {
  std::string semantic;
  std::uint64_t accessor = 0;
  friend bool operator==(const AttributeAccessor&, const AttributeAccessor&) = default;
};

// The members of an attributes object (a primitive's, a morph target or an instancing
// extension's) that hold an index, in member order; empty when it is no object.
std::vector<AttributeAccessor> attribute_accessors(const JsonValue* attributes);

}  // namespace vantolin::core
