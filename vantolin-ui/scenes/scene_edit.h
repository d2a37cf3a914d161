// One undoable change of the open scene, and the paint state the scene keeps for its textures.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "qesh/model.h"
#include "vantolin-core/model/qesh/uv_pixels.h"
#include "vantolin-core/model/scene/material_edit.h"
#include "vantolin-ui/uv/store.h"

namespace vantolin::ui {

// Each entry also names the scene it gives back, as the history numbers the scene's states.
namespace scene_edit {
struct Material {
  std::optional<std::uint64_t> merge_token;
  std::string material;
  std::string key;
  core::MaterialValue previous;
  std::uint64_t leads_to = 0;
};
struct Uv {
  std::optional<std::pair<std::string, core::TexelPatch>> texels;  // texture id and the patch restoring it
  std::string mesh;
  std::vector<float> corner_uvs;
  std::vector<float> vertex_uvs;
  std::uint64_t leads_to = 0;
};
// A mesh's animation as it was before a key reduction (none: it had none).
struct Keys {
  std::string mesh;
  std::optional<qesh::QeshAnimation> animation;
  std::uint64_t leads_to = 0;
};
}  // namespace scene_edit

using SceneEdit = std::variant<scene_edit::Material, scene_edit::Uv, scene_edit::Keys>;

inline constexpr std::size_t kSceneUndoSteps = 64;

// The grid pixels of a texture as an open step found them.
struct StepSnapshot {
  std::string texture;
  GridPixels pixels;
};

// The Images source pixels a texture follows.
struct ImagePaintSource {
  std::shared_ptr<const std::vector<std::uint8_t>> pixels;  // RGBA8, shared with Images
  std::uint64_t image = 0;
  std::uint64_t source_stamp = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

}  // namespace vantolin::ui
