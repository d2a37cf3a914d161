// A node's placement as translation, rotation quaternion and scale, shared by glTF scenes and
// scene bundles.
#pragma once

#include <array>

namespace vantolin::core {

struct NodeTransform {
  std::array<double, 3> translation{0, 0, 0};
  std::array<double, 4> rotation{0, 0, 0, 1};  // quaternion x, y, z, w, used as stored
  std::array<double, 3> scale{1, 1, 1};
  friend bool operator==(const NodeTransform&, const NodeTransform&) = default;
};

}  // namespace vantolin::core
