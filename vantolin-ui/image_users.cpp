// Owners and users of an image across the Models and Scenes workspaces.
#include "vantolin-ui/image_users.h"

#include <algorithm>

#include "vantolin-ui/models/workspace.h"
#include "vantolin-ui/scenes/workspace.h"

namespace vantolin::ui {

namespace {

// Resolves the selected image to its entry, then tells who owns it or who shows it. An image with
// an `origin` was opened as a texture, so its group key is matched against the open scene and
// models; one without is looked for in model slots and scene links. Nothing is cached: each call
// reads the workspaces as they stand.
const ImageEntry* selected(std::optional<std::uint64_t> selection, const ImagesWorkspace& images) {
  return selection ? find_image(images, *selection) : nullptr;
}

// The model's slots show the image (its own open textures aside).
bool model_shows(const ModelEntry& model, std::uint64_t image) {
  return find_model_using_image({model}, image).has_value();
}

bool scene_shows(const ScenesWorkspace& scenes, std::uint64_t image) {
  if (!scenes.scene) return false;
  const auto& links = scenes.texture_links;
  return std::any_of(links.begin(), links.end(), [&](const SceneTextureLink& link) { return link.image == image; });
}

bool owned_by_scene(const ScenesWorkspace& scenes, const TextureOrigin& origin) {
  return scenes.scene && origin.group == scene_group_key(*scenes.scene);
}

// Keys are text, so the id is rendered for the compare: model 7 matches "model:7". The result
// points into `models.models` and holds only while that list is unchanged.
const ModelEntry* model_of_group(const ModelsWorkspace& models, const std::string& group) {
  for (const ModelEntry& model : models.models)
    if (group == "model:" + std::to_string(model.id)) return &model;
  return nullptr;
}

}  // namespace

ImageUsers image_users(std::optional<std::uint64_t> selection, const ImagesWorkspace& images,
                       const ModelsWorkspace& models, const ScenesWorkspace& scenes) {
  const ImageEntry* entry = selected(selection, images);
  if (entry == nullptr) return ImageUsedBy{};
  if (entry->origin) {
    if (owned_by_scene(scenes, *entry->origin)) return ImageOwnedBy{entry->origin->first, true};
    if (const ModelEntry* model = model_of_group(models, entry->origin->group)) return ImageOwnedBy{model->name, false};
    // No open model or scene has this group, yet the origin's recorded name is still reported;
    // image_owner gives OwnerNone for the same image.
    return ImageOwnedBy{entry->origin->first, false};
  }
  ImageUsedBy users;
  for (const ModelEntry& model : models.models)
    if (model_shows(model, entry->id)) users.push_back({ImageUser::Kind::Model, model.name});
  // scene_shows is true only with a scene open, which keeps the dereference valid.
  if (scene_shows(scenes, entry->id)) users.push_back({ImageUser::Kind::Scene, scene_display_name(*scenes.scene)});
  return users;
}

ImageOwner image_owner(std::optional<std::uint64_t> selection, const ImagesWorkspace& images,
                       const ModelsWorkspace& models, const ScenesWorkspace& scenes) {
  const ImageEntry* entry = selected(selection, images);
  if (entry == nullptr) return OwnerNone{};
  if (!entry->origin) {
    // Several models may show a plain image: the first in list order wins, and the scene counts
    // only when no model shows it.
    for (const ModelEntry& model : models.models)
      if (model_shows(model, entry->id)) return OwnerModel{model.id, model.name};
    if (scene_shows(scenes, entry->id)) return OwnerScene{scene_display_name(*scenes.scene)};
    return OwnerNone{};
  }
  if (const ModelEntry* model = model_of_group(models, entry->origin->group)) return OwnerModel{model->id, model->name};
  if (owned_by_scene(scenes, *entry->origin)) return OwnerScene{entry->origin->first};
  return OwnerNone{};
}

}  // namespace vantolin::ui
