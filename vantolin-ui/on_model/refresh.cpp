// The On model view's change hashes and list rebuilds for a model or a scene owner.
#include "vantolin-ui/on_model/refresh.h"

#include <algorithm>
#include <bit>

#include "vantolin-ui/models/view_scenes.h"
#include "vantolin-ui/on_model/scene_assets.h"
#include "vantolin-ui/scenes/draw_list.h"
#include "vantolin-ui/scenes/texture_links.h"

namespace vantolin::ui {
namespace {

// Rebuilds the before and after draw lists of the given owner only when a hash of what they were
// drawn from has changed. refresh_on_model_view picks the hash for the owner's kind, compares it
// with the one kept in the view and stops there on a match. Otherwise it builds both lists, from
// the scene or from the model's compare pair, and stores them together with the kind, id and hash.
// The view is the shared state: once true comes back, the caller can draw view.before and
// view.after.
constexpr std::uint64_t kHashStep = 1000003;
constexpr std::uint64_t kGolden = 0x9e3779b97f4a7c15ull;

const ImageEntry* linked_image(const SceneTextureLink& link, const ImagesWorkspace& images) {
  return link.image ? find_image(images, *link.image) : nullptr;
}

std::uint64_t model_hash(const ModelsWorkspace& models, const ImagesWorkspace& images, std::uint64_t id) {
  return view_hash(models, images) ^ std::rotl(id, 17);
}

}  // namespace

std::uint64_t scene_change_hash(const ScenesWorkspace& scenes, const ImagesWorkspace& images) {
  const bool remade = scene_textures_remade(scenes, images);
  std::uint64_t e = 0;
  std::uint64_t d = 1;
  // Image ids go into one running product and result keys into the other, so a new link and a new
  // result both show. The order of the links counts: ids 3 then 5 give 3 * 1000003 + 5 = 3000014,
  // while 5 then 3 give 5000018.
  for (const SceneTextureLink& link : scenes.texture_links) {
    if (link.follows_image && link.image) e = e * kHashStep + *link.image;
    if (link.follows_image || remade)
      if (const ImageEntry* image = linked_image(link, images)) d = d * kHashStep + result_texture_key(*image);
  }
  const std::uint64_t v = scenes.scene ? scenes.scene->revision : 0;
  return std::rotl(e, 32) ^ std::rotl(v, 21) ^ d ^ (scenes.scene_generation * kGolden);
}

bool refresh_on_model_view(OnModelView& view, std::uint32_t kind, std::uint64_t id, const ImagesWorkspace& images,
                           const ModelsWorkspace& models, const ScenesWorkspace& scenes) {
  std::uint64_t hash = 0;
  if (kind == kOwnerSceneKind) {
    if (!scenes.scene) return false;
    hash = scene_change_hash(scenes, images);
  } else if (kind == kOwnerModelKind) {
    const ModelEntry* model = find_model(models, id);
    if (model == nullptr || !model->before_scene) return false;
    hash = model_hash(models, images, id);
  } else {
    return false;
  }
  // The id counts for a model only; a scene is told apart by its hash alone.
  if (kind == view.built_kind && (kind != kOwnerModelKind || id == view.built_id) && hash == view.hash) return true;

  std::shared_ptr<const DrawAssets> before;
  std::shared_ptr<const DrawAssets> after;
  if (kind == kOwnerSceneKind) {
    const SceneDrawList original = build_scene_draw_list(
        *scenes.scene, [&](std::string_view name) { return resolve_scene_source_texture(scenes, images, name); });
    const SceneDrawList result = build_scene_draw_list(
        *scenes.scene, [&](std::string_view name) { return resolve_scene_texture(scenes, images, name); });
    // Both lists share view.scene_meshes, so the second one reuses the mesh copies the first has
    // just made.
    before = std::make_shared<const DrawAssets>(scene_draw_assets(original, view.scene_meshes));
    after = std::make_shared<const DrawAssets>(scene_draw_assets(result, view.scene_meshes));
  } else {
    std::optional<ModelComparePair> pair = compare_scenes(models, id, images);
    // The earlier lists, kind and hash stay as they were, so the next call for this model tries
    // again.
    if (!pair) return false;
    view.triangles = pair->triangles;
    before = std::make_shared<const DrawAssets>(std::move(pair->before));
    after = std::make_shared<const DrawAssets>(std::move(pair->after));
  }
  view.built_kind = kind;
  view.built_id = id;
  // Replaced only after the build: until here the old lists keep their meshes alive, and the weak
  // entries in scene_meshes can still be reused. Letting go of them earlier would copy unchanged
  // meshes again.
  view.before = std::move(before);
  view.hash = hash;
  view.after = std::move(after);
  return true;
}

std::optional<DrawTexture> resolve_scene_source_texture(const ScenesWorkspace& scenes, const ImagesWorkspace& images,
                                                        std::string_view texture_id) {
  const auto& links = scenes.texture_links;
  const auto link = std::find_if(links.begin(), links.end(),
                                 [&](const SceneTextureLink& l) { return l.id == texture_id && l.follows_image; });
  if (link == links.end()) return std::nullopt;
  const ImageEntry* image = linked_image(*link, images);
  if (image == nullptr || !image->source_pixels) return std::nullopt;
  // After a paint the source holds the painted pixels; the unpainted ones wait in `before_pixels`.
  const std::uint64_t key = image->before_pixels ? painted_texture_key(*image) : source_texture_key(*image);
  return DrawTexture{key, image->source_pixels, image->size.width, image->size.height, kSceneTextureSampler};
}

}  // namespace vantolin::ui
