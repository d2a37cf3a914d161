// The Models workspace state as a new application starts with it, lookups by id, the bytes an
// optimisation starts from, and which images of Images its models use.
#include "vantolin-ui/models/workspace.h"

#include <algorithm>
#include <utility>

namespace vantolin::ui {

// Keeps the list of open models consistent with the rest of the workspace: it finds entries by id,
// picks the bytes an optimisation reads, spreads recipe changes and links slots to images. Recipe
// changes only store settings and schedule each model's job from `models.now`. When an image goes
// away, `release_image` clears what the paint grids, pending pixels and UV history hold for it.
ModelsWorkspace::ModelsWorkspace(ModelsRemote models, std::shared_ptr<const core::DracoCodec> codec)
    : link(std::move(models)), draco(std::move(codec)) {}

// UV-edited bytes take precedence over the source, and material edits go on top of either. When
// those edits cannot be applied, the bytes without them are returned; a model with no bytes gives
// null.
SharedBytes model_input_bytes(const ModelEntry& model) {
  SharedBytes bytes = model.uv_bytes ? model.uv_bytes : model.source;
  if (model.material_values.empty() || !bytes) return bytes;
  auto edited = core::apply_glb_material_edits(*bytes, model.material_values);
  if (!edited) return bytes;
  return std::make_shared<const std::vector<std::uint8_t>>(std::move(*edited));
}

// The pointer leads into the model list, so adding or removing models may invalidate it.
ModelEntry* find_model(ModelsWorkspace& models, std::uint64_t id) {
  auto it = std::find_if(models.models.begin(), models.models.end(), [&](const ModelEntry& m) { return m.id == id; });
  return it == models.models.end() ? nullptr : &*it;
}

const ModelEntry* find_model(const ModelsWorkspace& models, std::uint64_t id) {
  // The cast only reuses the search, which changes nothing, and the result is const again.
  return find_model(const_cast<ModelsWorkspace&>(models), id);
}

std::size_t apply_recipe_to_all(ModelsWorkspace& models, const core::OptimizeSettings& recipe) {
  std::vector<std::uint64_t> ids;
  for (const ModelEntry& model : models.models) ids.push_back(model.id);
  for (std::uint64_t id : ids) {
    ModelEntry* model = find_model(models, id);
    if (!model) continue;
    model->recipe = recipe;
    model->job.schedule(models.now + kReoptimizeDelay);
  }
  return ids.size();
}

void decimate_all_models(ModelsWorkspace& models, double ratio) {
  for (ModelEntry& model : models.models) {
    // Only the ratio and the decimate switch change; each model keeps the rest of its recipe,
    // unlike in `apply_recipe_to_all`.
    model.recipe.ratio = ratio;
    model.recipe.decimate = true;
    model.job.schedule(models.now + kReoptimizeDelay);
  }
}

std::vector<std::uint64_t> texture_image_ids(const ModelEntry& model) {
  std::vector<std::uint64_t> ids;
  for (const auto& texture : model.textures)
    if (texture.image_id) ids.push_back(*texture.image_id);
  return ids;
}

bool seed_slot_images(const std::vector<PrimitiveSlot>& rows, const std::vector<ModelTexture>& textures,
                      SlotImages& map) {
  bool changed = false;
  for (const PrimitiveSlot& row : rows) {
    // A name already in the map keeps its image, so seeding again does not overwrite an earlier
    // choice.
    if (!row.material || map.contains(row.name)) continue;
    for (const ModelTexture& texture : textures) {
      const auto& materials = texture.base_colour_materials;
      // The first texture with an image whose list holds the row's material wins. For material 2,
      // lists {0} and {2, 3} select the second texture.
      if (!texture.image_id || std::find(materials.begin(), materials.end(), *row.material) == materials.end())
        continue;
      map.emplace(row.name, *texture.image_id);
      changed = true;
      break;
    }
  }
  return changed;
}

std::optional<std::string> find_model_using_image(const std::vector<ModelEntry>& models, std::uint64_t image) {
  for (const ModelEntry& model : models)
    for (const TextureUse& use : model_texture_uses(model.before_slots, model.slot_images, texture_image_ids(model)))
      if (use.image_id == image) return model.name;
  return std::nullopt;
}

void forget_pending_pixels(PendingPixels& pending, std::uint64_t image) {
  // The open step's pixels and the spare copy may belong to different images, so each is checked
  // by itself.
  if (pending.image == image) pending.pixels.reset();
  if (pending.spare_image == image) pending.spare = {};
}

void drop_image_from_uv_edits(std::vector<ModelEntry>& models, std::uint64_t image) {
  for (ModelEntry& model : models) {
    auto* ready = std::get_if<UvReady>(&model.uv);
    if (!ready) continue;
    for (auto* steps : {&ready->state.undo, &ready->state.redo})
      for (UvStep& step : *steps)
        if (step.patch && step.image == image) step.patch.reset();
  }
}

void release_image(ModelsWorkspace& models, std::uint64_t image) {
  models.paint.paint_grids.erase(image);
  models.paint.pending_paint.erase(image);
  forget_pending_pixels(models.pending_pixels, image);
  drop_image_from_uv_edits(models.models, image);
  // `ModelsUvStore::revision` reports this number, so the change shows there even when no model
  // used the image.
  models.uv_revision += 1;
}

}  // namespace vantolin::ui
