// Column-major 4×4 node matrices shared by the split and the bounds walk.
#pragma once

#include "vantolin-core/model/gltf/scene/scene_data.h"
#include "vantolin-core/model/mat4.h"
#include "vantolin-core/common/json/json.h"

namespace vantolin::core::combine_detail {

using Matrix = Mat4;  // column-major

inline constexpr Matrix kIdentity = kMat4Identity;

inline Matrix multiply(const Matrix& a, const Matrix& b) { return mat4_mul(a, b); }

// translation × rotation × scale; the quaternion is taken as it is, not normalised.
inline Matrix local_matrix(const JsonValue& node) {
  const NodeTransform t = node_local_transform(node);
  const auto [x, y, z, w] = t.rotation;
  const auto [sx, sy, sz] = t.scale;
  return {(1 - 2 * (y * y + z * z)) * sx,
          2 * (x * y + z * w) * sx,
          2 * (x * z - y * w) * sx,
          0,
          2 * (x * y - z * w) * sy,
          (1 - 2 * (x * x + z * z)) * sy,
          2 * (y * z + x * w) * sy,
          0,
          2 * (x * z + y * w) * sz,
          2 * (y * z - x * w) * sz,
          (1 - 2 * (x * x + y * y)) * sz,
          0,
          t.translation[0],
          t.translation[1],
          t.translation[2],
          1};
}

}  // namespace vantolin::core::combine_detail
