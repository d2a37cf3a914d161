// New base colour images for chosen primitives of a model: materials split off where they
// are shared with other primitives, and base colour images left unused removed.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "vantolin-core/model/gltf/document/document.h"

namespace vantolin::core {

struct SlotImage {
  std::vector<std::pair<std::uint64_t, std::uint64_t>> targets;  // (mesh, position in "primitives")
  std::string name;
  std::string mime_type;
  std::vector<std::uint8_t> bytes;
};

struct AddedSlotImage {
  std::uint64_t image = 0;  // final position in `images`
  std::uint64_t slot = 0;   // position in the slot list
  friend bool operator==(const AddedSlotImage&, const AddedSlotImage&) = default;
};

struct SlotImagesResult {
  std::vector<std::string> warnings;
  std::vector<AddedSlotImage> added;
};

// Never fails: targets it cannot use are named in warnings, and a slot image with none
// adds nothing.
SlotImagesResult replace_slot_images(GltfDocument& document, std::span<const SlotImage> slots);

}  // namespace vantolin::core
