// What one draw-scene build holds while it runs: the assets made so far, world matrices,
// warnings, the options, the document and the texture and image memos.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "vantolin-core/model/gltf/document/document.h"
#include "vantolin-ui/view3d/records.h"

namespace vantolin::ui {

// An image's decoded pixels, or none when it gave none.
struct MemoImage {
  SharedPixels pixels;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

struct DrawBuildContext {
  const core::GltfDocument& document;
  DrawSceneOptions options;
  DrawAssets assets;
  std::vector<Mat4> world;  // per glTF node
  std::vector<std::string> warnings;
  std::unordered_map<std::uint64_t, std::optional<std::uint64_t>> texture_memo;  // texture → slot
  std::unordered_map<std::uint64_t, MemoImage> image_memo;
};

}  // namespace vantolin::ui
