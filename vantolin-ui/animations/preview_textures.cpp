// Linking the preview rig's texture slots to images open in Images, and the cache that keeps it.
#include "vantolin-ui/animations/preview_textures.h"

#include <algorithm>

#include "vantolin-ui/animations/workspace.h"
#include "vantolin-ui/images/jobs.h"
#include "vantolin-ui/images/save_format.h"
#include "vantolin-ui/models/view_scenes.h"

namespace vantolin::ui {

namespace {

// Decides which texture each slot of the preview rig draws and avoids rebuilding that choice every
// frame. A hash is folded over the rig's serial and the state of every link; while it matches the
// workspace's stored key, the cached assets are returned. When it moves, the rig's assets are
// cloned and linked slots are rebound to image textures. Whatever linking reads from an image must
// therefore also be folded into the hash, or the preview would keep drawing stale pixels.
struct Fnv {
  std::uint64_t h = 0xcbf29ce484222325ull;
  void word(std::uint64_t v) { h = (h ^ v) * 0x100000001b3ull; }
  void text(const std::string& s) {
    // The length goes first so that neighbouring strings cannot run together: "ab" then "c" folds
    // differently from "a" then "bc".
    word(s.size());
    for (const unsigned char c : s) word(c);
  }
};

const ImageEntry* open_image(const ImagesWorkspace* images, std::optional<std::uint64_t> id) {
  return images && id ? find_image(*images, *id) : nullptr;
}

void fold_link(Fnv& f, const ImagesWorkspace* images, const std::string& slot, std::optional<std::uint64_t> id) {
  f.text(slot);
  const ImageEntry* image = open_image(images, id);
  // A link to an image that is not open folds a 0, so opening or closing the image moves the key
  // even though the link itself stays the same.
  f.word(image ? 1 : 0);
  if (!image) return;
  f.word(image->id);
  f.word(image->result_version);
  f.word(image->source_revision);  // a repaint replaces the source pixels
  f.word(group_changed(*images, *image) ? 1 : 0);
}

DrawTexture image_texture(const ImagesWorkspace& images, const ImageEntry& image, bool processed) {
  DrawTexture texture;
  texture.sampler = kImagesTextureSampler;
  // The result is used only while the image's group counts as changed and the result yields
  // pixels. In every other case control falls through to the source pixels, which have their own
  // key.
  if (processed && image.result && group_changed(images, image)) {
    const PreviewFacts facts = preview_facts(*image.result);
    if (facts.pixels) {
      texture.key = image.result_version;
      texture.pixels = facts.pixels;
      texture.width = facts.width;
      texture.height = facts.height;
      return texture;
    }
  }
  texture.key = source_texture_key(image);
  texture.pixels = image.source_pixels;
  texture.width = image.size.width;
  texture.height = image.size.height;
  return texture;
}

// Reuses an entry with the same key and sampler, so two slots linked to one image share a single
// texture; otherwise appends and returns the new last index.
std::uint64_t texture_index(std::vector<DrawTexture>& textures, DrawTexture texture) {
  for (std::size_t i = 0; i < textures.size(); ++i)
    if (textures[i].key == texture.key && textures[i].sampler == texture.sampler) return i;
  textures.push_back(std::move(texture));
  return textures.size() - 1;
}

void bind_texture(DrawAssets& assets, const DrawPrimitive& record, std::uint64_t index) {
  if (record.node >= assets.nodes.size()) return;
  auto& materials = assets.nodes[record.node].materials;
  if (record.slot >= materials.size()) return;
  materials[record.slot].texture = index;
  if (materials[record.slot].pbr) materials[record.slot].pbr->pbr_texture = index;
}

}  // namespace

std::uint64_t texture_link_key(const RigModel& rig, const ModelTextureLinks* models, const ChosenTextureLinks* chosen,
                               const ImagesWorkspace* images) {
  Fnv f;
  f.word(rig.scene.serial.value);
  f.word(models ? models->size() : 0);
  if (models)
    for (const auto& [slot, id] : *models) fold_link(f, images, slot, id);
  // Folding each map's size before its entries separates the two maps: the same link gives a
  // different key as a model link than as a chosen one.
  f.word(chosen ? chosen->size() : 0);
  if (chosen)
    for (const auto& [slot, id] : *chosen) fold_link(f, images, slot, id);
  return f.h;
}

DrawAssets linked_rig_assets(const RigModel& rig, const ModelTextureLinks* models, const ChosenTextureLinks* chosen,
                             const ImagesWorkspace* images) {
  DrawAssets assets = rig.scene.assets.clone();
  if (!images) return assets;
  const auto& records = rig.scene.primitives;
  for (const DrawPrimitive& record : records) {
    // The slot is the position of the first equal record, not the loop's own index, so equal
    // records resolve to one slot: records A, B, A give 0, 1, 0.
    const std::size_t slot =
        static_cast<std::size_t>(std::find(records.begin(), records.end(), record) - records.begin());
    if (slot >= rig.texture_slots.size() || !record.has_uvs) continue;
    const std::string& name = rig.texture_slots[slot];
    std::optional<DrawTexture> texture;
    if (chosen) {
      const auto link = chosen->find(name);
      if (const ImageEntry* image = link != chosen->end() ? open_image(images, link->second) : nullptr)
        texture = image_texture(*images, *image, true);
    }
    // Also reached when a choice exists but its image is not open, so the model's link serves as a
    // fallback. It shows the image's source, whereas a choice shows the processed result when
    // there is one.
    if (!texture && models) {
      const auto link = models->find(name);
      if (const ImageEntry* image = link != models->end() ? open_image(images, link->second) : nullptr)
        texture = image_texture(*images, *image, false);
    }
    if (texture) bind_texture(assets, record, texture_index(assets.textures, std::move(*texture)));
  }
  return assets;
}

std::shared_ptr<const DrawAssets> textured_rig_assets(AnimationsWorkspace& animations, const RigSource& rig,
                                                      const RigModel& model, const ImagesWorkspace* images) {
  const ModelTextureLinks* models = nullptr;
  if (rig.kind == RigSource::Kind::Model)
    for (const ModelRig& m : animations.model_rigs)
      if (m.model_id == rig.id) {
        models = &m.texture_slots;
        break;
      }
  const auto choice = animations.texture_choices.find(rig);
  const ChosenTextureLinks* chosen = choice != animations.texture_choices.end() ? &choice->second : nullptr;
  const std::uint64_t key = texture_link_key(model, models, chosen, images);
  // There is a single cache entry, so switching rigs replaces it. Frames already holding the
  // earlier assets keep them alive through the shared pointer.
  if (animations.draw_cache && animations.draw_cache_key == key) return animations.draw_cache;
  animations.draw_cache_key = key;
  animations.draw_cache = std::make_shared<const DrawAssets>(linked_rig_assets(model, models, chosen, images));
  return animations.draw_cache;
}

}  // namespace vantolin::ui
