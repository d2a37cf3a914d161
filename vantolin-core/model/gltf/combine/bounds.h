// The world-space box of what a model's default scene shows, and laying models out along X.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "vantolin-core/model/gltf/document/document.h"

namespace vantolin::core {

struct ModelBounds {
  std::array<double, 3> min{};
  std::array<double, 3> max{};
};

// One combined model: its root node in the result and its box, when it has one.
struct PlacedModel {
  std::uint64_t root_node = 0;
  std::optional<ModelBounds> bounds;
};

// The box of every POSITION under the roots (down to 256 levels), transformed into world
// space; none when no point was seen.
std::optional<ModelBounds> model_bounds(const GltfDocument& document, std::span<const std::uint64_t> roots);

// Gives each model with a box an X "translation" so that the boxes follow one another from
// x = 0, `gap` × the widest width apart. Y and Z stay.
void place_in_row(GltfDocument& result, std::span<const PlacedModel> models, double gap);

}  // namespace vantolin::core
