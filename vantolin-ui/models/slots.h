// A model's material slot rows, made from its draw records, and the images of Images bound to them.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "vantolin-core/common/json/json.h"
#include "vantolin-ui/view3d/records.h"

namespace vantolin::ui {

using MeshPrimitive = std::pair<std::size_t, std::size_t>;  // mesh index, primitive index

// One drawn primitive and the material slot it draws with; `name` is unique within a model.
struct PrimitiveSlot {
  std::optional<std::size_t> material;
  std::string name;
  std::string label;
  std::vector<MeshPrimitive> primitives;
  bool operator==(const PrimitiveSlot&) const = default;
};

// An image of Images chosen for slots, with the primitives of every row bound to it.
struct TextureUse {
  std::uint64_t image_id = 0;
  std::vector<MeshPrimitive> primitives;
  bool operator==(const TextureUse&) const = default;
};

using SlotImages = std::map<std::string, std::optional<std::uint64_t>>;

// One row per draw record, in record order.
std::vector<PrimitiveSlot> primitive_slot_rows(const core::JsonObject& root, const std::vector<DrawPrimitive>& records);

// The images bound to rows, leaving out the model's own open textures (`own`), by first use.
std::vector<TextureUse> model_texture_uses(const std::vector<PrimitiveSlot>& rows, const SlotImages& map,
                                           const std::vector<std::uint64_t>& own);

}  // namespace vantolin::ui
