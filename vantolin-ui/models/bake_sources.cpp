// Keeping the bake sources of model textures in step with the models.
#include "vantolin-ui/models/bake_sources.h"

#include <atomic>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "vantolin-core/model/gltf/scene/bake_scene.h"
#include "vantolin-ui/images/bakes.h"

namespace vantolin::ui {

namespace {

// Process-wide count, raised once for each geometry the sync builds and never reset. It is atomic,
// so it can be read from another thread without a lock.
std::atomic<std::uint64_t> g_builds{0};

// What one image should have after this pass: the key is compared with the one remembered from
// earlier frames, and scene and selector are used only if it differs.
struct Wanted {
  std::string key;
  SharedFlatScene scene;
  BakeSelector selector;
};

// The set is ordered, so equal sets give equal text, which the key comparison relies on. The pairs
// (0, 1) and (2, 0) give "0:1,2:0".
std::string primitive_list(const std::set<std::pair<std::uint64_t, std::uint64_t>>& pairs) {
  std::string out;
  for (const auto& [mesh, primitive] : pairs) {
    if (!out.empty()) out += ',';
    out += std::to_string(mesh) + ':' + std::to_string(primitive);
  }
  return out;
}

core::AoTarget ao_target(const BakeSelector& selector) {
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint32_t>::max();
  if (const auto* own = std::get_if<OwnImage>(&selector)) {
    // An index the bake cannot name selects nothing.
    if (own->image_index > kMax) return core::AoPrimitiveTarget{};
    return core::AoTextureTarget{static_cast<std::uint32_t>(own->image_index)};
  }
  core::AoPrimitiveTarget target;
  // A pair too large for 32 bits is left out rather than narrowed, since a cut-off index would
  // select a different primitive.
  for (const auto& [mesh, primitive] : std::get<Primitives>(selector).pairs)
    if (mesh <= kMax && primitive <= kMax)
      target.primitives.insert({static_cast<std::uint32_t>(mesh), static_cast<std::uint32_t>(primitive)});
  return target;
}

}  // namespace

BakeGeometry model_bake_geometry(const core::AoModelSource& scene, const BakeSelector& selector) {
  return core::bake_model_ao(scene, ao_target(selector));
}

std::uint64_t model_bake_geometry_builds() { return g_builds.load(); }

void sync_model_bake_sources(ModelsWorkspace& models, ImagesWorkspace& images) {
  std::map<std::uint64_t, Wanted> wanted;
  for (const ModelEntry& model : models.models) {
    // With edited UV bytes only their own flat scene will do. While that one is null the model is
    // skipped, and images that no other model wants lose their source below.
    const SharedFlatScene& scene = model.uv_bytes ? model.uv_flat : model.flat;
    if (!scene) continue;
    // Model 3 at UV revision 2 gives "3:2". A new revision changes the key of each image of the
    // model and so forces a rebuild.
    const std::string revision = std::to_string(model.id) + ':' + std::to_string(model.uv_bytes_revision);
    for (const ModelTexture& texture : model.textures) {
      if (!texture.image_id) continue;
      // A model's own embedded image takes precedence: it replaces a slot use noted by an earlier
      // model, while the loop below leaves images already noted alone.
      wanted.insert_or_assign(*texture.image_id, Wanted{"owner:" + revision, scene, OwnImage{texture.image_index}});
    }
    for (const TextureUse& use : model_texture_uses(model.before_slots, model.slot_images, texture_image_ids(model))) {
      if (wanted.contains(use.image_id)) continue;
      Primitives pairs;
      for (const auto& [mesh, primitive] : use.primitives) pairs.pairs.insert({mesh, primitive});
      wanted.emplace(use.image_id, Wanted{"model:" + revision + ':' + primitive_list(pairs.pairs), scene, pairs});
    }
  }

  // Collected first, because erasing from the map inside the loop over it would invalidate the
  // iterator in use.
  std::vector<std::uint64_t> stale;
  for (const auto& [id, key] : models.bake_source_keys)
    if (!wanted.contains(id)) stale.push_back(id);
  for (std::uint64_t id : stale) {
    models.bake_source_keys.erase(id);
    set_image_bake_source(images, id, std::nullopt);
  }

  for (auto& [id, entry] : wanted) {
    auto known = models.bake_source_keys.find(id);
    // An unchanged key ends the work here, so the scene conversion and the geometry build do not
    // run every frame.
    if (known != models.bake_source_keys.end() && known->second == entry.key) continue;
    const core::AoModelSource bake_scene = core::bake_scene_from_flat_scene(*entry.scene);
    auto geometry = std::make_shared<const BakeGeometry>(model_bake_geometry(bake_scene, entry.selector));
    g_builds.fetch_add(1, std::memory_order_relaxed);
    set_image_bake_source(images, id, BakeSource{entry.key, std::move(geometry)});
    // The key is moved only now because the line above still copies it. Remembering it makes the
    // next frame skip this image.
    models.bake_source_keys.insert_or_assign(id, std::move(entry.key));
  }
}

}  // namespace vantolin::ui
