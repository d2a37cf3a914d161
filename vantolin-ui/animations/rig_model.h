// A rig ready to be posed and drawn: its draw scene, node hierarchy with rest transforms, and
// its own copies of the meshes the preview poses.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "vantolin-core/model/gltf/document/document.h"
#include "vantolin-ui/view3d/records.h"

namespace vantolin::core {
class ImageDecoders;
}

namespace vantolin::ui {

struct RestTransform {
  std::array<double, 3> translation{0, 0, 0};
  std::array<double, 4> rotation{0, 0, 0, 1};  // x, y, z, w
  std::array<double, 3> scale{1, 1, 1};
};

// One entry per glTF node, in node order (joints excepted).
struct RigNodes {
  std::vector<std::string> names;  // empty when the node has no string "name"
  std::vector<std::optional<std::uint64_t>> parents;
  std::vector<Mat4> locals;
  std::vector<RestTransform> rest;
  std::vector<std::uint64_t> joints;  // ascending
};

struct RigModel {
  DrawScene scene;
  RigNodes nodes;
  std::vector<std::string> texture_slots;
  std::vector<std::shared_ptr<const DrawMesh>> meshes;  // used meshes are this model's own copies
};

using SharedRigModel = std::shared_ptr<const RigModel>;

// Translation, scale (x signed by the determinant) and rotation of a local matrix.
RestTransform decompose_rest(const Mat4& m);

RigNodes gltf_rig_nodes(const core::GltfDocument& document);

RigModel build_rig_model(const core::GltfDocument& document, const core::ImageDecoders* decoders);

}  // namespace vantolin::ui
