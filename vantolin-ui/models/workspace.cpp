// The Models workspace state as a new application starts with it, and what its textures have open in Images.
#include "vantolin-ui/models/workspace.h"

#include <utility>

namespace vantolin::ui {

ModelsWorkspace::ModelsWorkspace(ModelsRemote models, std::shared_ptr<const core::DracoCodec> codec)
    : remote(std::move(models)), draco(std::move(codec)) {}

std::vector<std::uint64_t> texture_image_ids(const ModelEntry& model) {
  std::vector<std::uint64_t> ids;
  for (const auto& texture : model.textures)
    if (texture.image_id) ids.push_back(*texture.image_id);
  return ids;
}

}  // namespace vantolin::ui
