// Appending one model's item lists to another document's, items that count as equal stored once.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "vantolin-core/model/gltf/combine/index_remap.h"
#include "vantolin-core/model/gltf/document/document.h"
#include "vantolin-core/common/json/json.h"

namespace vantolin::core {

// Called as (item already in the result, incoming item).
using ItemEquality = std::function<bool(const JsonValue&, const JsonValue&)>;

// Appends the model's items of the kind to the result's; with an equality, an incoming item
// equal to one already there (also one appended by this call) is not added. Entry i of the
// table is the result index of the model's item i. The model root is not changed.
std::vector<std::uint64_t> merge_kind_items(JsonObject& result_root, const JsonObject& model_root, ItemKind kind,
                                            const ItemEquality& equal);

// The same for images: one with equal bytes and mime type is stored once, keeping the
// first one's members.
std::vector<std::uint64_t> merge_images(std::vector<GltfImage>& result, std::vector<GltfImage> model);

// Equal once their top-level "name" members are set aside.
bool materials_equal_but_names(const JsonValue& a, const JsonValue& b);

}  // namespace vantolin::core
