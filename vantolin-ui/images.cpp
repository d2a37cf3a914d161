// The Images workspace state as a new application starts with it.
#include "vantolin-ui/images.h"

#include <utility>

namespace vantolin::ui {

ImagesWorkspace::ImagesWorkspace(PipelineRemote pipeline) : remote(std::move(pipeline)) {
  groups.emplace("images", SettingsGroup{});
}

const ImageEntry* find_image(const ImagesWorkspace& images, std::uint64_t id) {
  for (const ImageEntry& entry : images.images)
    if (entry.id == id) return &entry;
  return nullptr;
}

}  // namespace vantolin::ui
