// Building the viewer pair from every model's scenes and the images chosen for its slots.
#include "vantolin-ui/models/view_scenes.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "vantolin-ui/images/jobs.h"
#include "vantolin-ui/images/save_format.h"
#include "vantolin-ui/draw/fit.h"

namespace vantolin::ui {

namespace {

// Builds what the Models viewer draws from the loaded models and the images assigned to their
// slots, and derives camera bounds, count totals and a size estimate from the same entries. Each
// slot primitive is matched to an image by `resolve_draw_texture`, and `with_slot_textures` writes
// the answer into a clone of the scene. The viewer pair then joins those clones through
// `merge_into` and stays in `models.scene_cache` under the value of `view_hash`. The bounds work
// from the entries rather than the merged pair, so they repeat its framing rule and the two have
// to change together.
constexpr std::uint64_t kFnvBasis = 0xcbf29ce484222325ull;
constexpr std::uint64_t kFnvPrime = 0x100000001b3ull;
// One high bit per kind keeps painted, source and result keys of an image apart. A revision
// shifted by 24 stays clear of these bits while it is below 2^37.
constexpr std::uint64_t kPaintedKeyBit = 0x2000000000000000ull;
constexpr std::uint64_t kSourceKeyBit = 0x4000000000000000ull;
constexpr std::uint64_t kResultKeyBit = 0x8000000000000000ull;

struct Fnv {
  std::uint64_t h = kFnvBasis;
  // Mixes a whole 64-bit word in one step instead of byte by byte. The multiply follows the xor,
  // so the same words in another order give another hash.
  void word(std::uint64_t v) { h = (h ^ v) * kFnvPrime; }
};

const ImageEntry* open_image(const ImagesWorkspace& images, std::optional<std::uint64_t> id) {
  return id ? find_image(images, *id) : nullptr;
}

// A texture without an image id never matches, since an empty optional is unequal to any value.
bool own_texture(const ModelEntry& model, std::uint64_t image) {
  return std::any_of(model.textures.begin(), model.textures.end(),
                     [&](const ModelTexture& t) { return t.image_id == image; });
}

// Points the record's material at texture `index`, when the record names one that exists.
void bind_texture(DrawAssets& assets, const DrawPrimitive& record, std::uint64_t index) {
  if (record.node >= assets.nodes.size()) return;
  auto& materials = assets.nodes[record.node].materials;
  if (record.slot >= materials.size()) return;
  DrawMaterial& material = materials[record.slot];
  // A PBR material names its texture a second time, so both indexes move together; changing one
  // alone would leave the other on the model's own texture.
  material.texture = index;
  if (material.pbr) material.pbr->pbr_texture = index;
}

// The texture's index in the list, appended when no entry has its key and sampler.
std::uint64_t texture_index(std::vector<DrawTexture>& textures, DrawTexture texture) {
  // Pixels are not compared: an equal key and sampler count as the same texture, so primitives
  // sharing an image share one entry.
  for (std::size_t i = 0; i < textures.size(); ++i)
    if (textures[i].key == texture.key && textures[i].sampler == texture.sampler) return i;
  textures.push_back(std::move(texture));
  return textures.size() - 1;
}

// The scene with every slot primitive that has UVs drawing what `resolve` gives for it.
DrawScene with_slot_textures(const DrawScene& scene, const ModelEntry& model, const std::vector<PrimitiveSlot>& slots,
                             bool after_scene, bool processed, const ImagesWorkspace& images) {
  // The scene is shared with the model entry and other callers, so the textures are swapped in a
  // clone. A primitive for which nothing resolves keeps the texture it was cloned with.
  DrawScene copy = scene.clone();
  for (const DrawPrimitive& record : copy.primitives) {
    if (!record.has_uvs) continue;
    std::optional<DrawTexture> texture = resolve_draw_texture(model, slots, record, after_scene, processed, images);
    if (!texture) continue;
    bind_texture(copy.assets, record, texture_index(copy.assets.textures, std::move(*texture)));
  }
  return copy;
}

// Falls back to the before scene while there is no after scene, and is null only when the chosen
// fallback is missing too.
const DrawScene* shown_scene(const ModelEntry& model, bool after_scene) {
  if (after_scene && model.after_scene) return model.after_scene.get();
  return model.before_scene.get();
}

void shift(std::optional<std::uint64_t>& index, std::uint64_t by) {
  if (index) *index += by;
}

// Appends one model's copy to a merged side: indexes offset, matrices framed.
void merge_into(DrawAssets& merged, const DrawScene& copy, bool visible, const Mat4& frame) {
  // The counts are taken before anything is appended, because they are the offsets for the copy's
  // indexes. With 3 meshes already merged, mesh 1 of the copy becomes mesh 4; an empty index stays
  // empty.
  const std::uint64_t meshes = merged.meshes.size(), textures = merged.textures.size(), nodes = merged.nodes.size();
  merged.meshes.insert(merged.meshes.end(), copy.assets.meshes.begin(), copy.assets.meshes.end());
  merged.textures.insert(merged.textures.end(), copy.assets.textures.begin(), copy.assets.textures.end());
  for (const DrawNode& node : copy.assets.nodes) {
    DrawNode& added = merged.nodes.emplace_back(node);
    shift(added.parent, nodes);
    shift(added.mesh, meshes);
    for (DrawMaterial& material : added.materials) {
      shift(material.texture, textures);
      if (material.pbr) shift(material.pbr->pbr_texture, textures);
    }
    // The frame goes on the left, so it applies after the node's own world matrix.
    added.world = core::mat4_mul(frame, node.world);
    // A hidden model is still merged with its nodes switched off, so the offsets of later models
    // do not depend on visibility.
    added.visible = node.visible && visible ? 1 : 0;
  }
}

}  // namespace

std::uint64_t painted_texture_key(const ImageEntry& image) {
  // Each hand-back of paint renews the revision, so a second paint is uploaded again.
  return kPaintedKeyBit | (image.source_revision << 24) | (image.id & 0xFFFFFF);
}

std::uint64_t result_texture_key(const ImageEntry& image) { return kResultKeyBit | image.result_version; }

// Revision 2 of image 5 gives 0x4000000002000005: the kind bit, the revision from bit 24 up and
// the low 24 bits of the id.
std::uint64_t source_texture_key(const ImageEntry& image) {
  return kSourceKeyBit | (image.source_revision << 24) | (image.id & 0xFFFFFF);
}

std::optional<DrawTexture> resolve_draw_texture(const ModelEntry& model, const std::vector<PrimitiveSlot>& slots,
                                                const DrawPrimitive& record, bool after_scene, bool processed,
                                                const ImagesWorkspace& images) {
  const DrawScene* scene = shown_scene(model, after_scene);
  if (!scene) return std::nullopt;
  // Slots run parallel to the scene's primitives, so the record's position there is its slot
  // index. The record must therefore come from the scene `shown_scene` picks here, and `slots`
  // must be that scene's rows. Of equal records, the first one's slot is used.
  const auto found = std::find(scene->primitives.begin(), scene->primitives.end(), record);
  if (found == scene->primitives.end()) return std::nullopt;
  const std::size_t i = static_cast<std::size_t>(found - scene->primitives.begin());
  if (i >= slots.size()) return std::nullopt;
  const auto entry = model.slot_images.find(slots[i].name);
  if (entry == model.slot_images.end()) return std::nullopt;
  const ImageEntry* image = open_image(images, entry->second);
  if (!image) return std::nullopt;

  DrawTexture texture;
  texture.sampler = kImagesTextureSampler;
  // The processed result needs all three: the caller asking for it, a changed group and a stored
  // result. A result whose preview has no pixels falls through to the source image.
  if (processed && group_changed(images, *image) && image->result) {
    const PreviewFacts facts = preview_facts(*image->result);
    if (facts.pixels) {
      texture.key = result_texture_key(*image);
      texture.pixels = facts.pixels;
      texture.width = facts.width;
      texture.height = facts.height;
      return texture;
    }
  }
  // After a paint the source holds the painted pixels; the unpainted ones wait in `before_pixels`.
  const bool painted = image->before_pixels != nullptr;
  // Only the key depends on painting; pixels and size come from the source either way. A painted
  // image that is not one of the model's own textures keeps the source key.
  texture.key =
      !processed && painted && own_texture(model, image->id) ? painted_texture_key(*image) : source_texture_key(*image);
  texture.pixels = image->source_pixels;
  texture.width = image->size.width;
  texture.height = image->size.height;
  return texture;
}

// Anything new that the viewer pair comes to depend on has to be mixed in here, or `viewer_scenes`
// goes on returning the cached pair after it changes.
std::uint64_t view_hash(const ModelsWorkspace& models, const ImagesWorkspace& images) {
  Fnv f;
  for (const ModelEntry& model : models.models) {
    f.word(model.id);
    f.word(model.before_scene ? model.before_scene->serial.value : 0);
    f.word(model.after_scene ? model.after_scene->serial.value : 0);
    f.word(model.visible ? 1 : 0);
    for (const auto& [name, id] : model.slot_images) {
      // The length goes in before the characters, so where one name ends and the next value begins
      // affects the hash.
      f.word(name.size());
      for (unsigned char c : name) f.word(c);
      if (const ImageEntry* image = open_image(images, id)) {
        f.word(image->id);
        f.word(image->result_version);
        f.word(image->source_revision);
        const auto group = images.groups.find(image->group);
        if (group != images.groups.end()) f.h ^= group->second.changed ? 1 : 0;
        f.h *= kFnvPrime;
      } else {
        // A slot whose image is unset or no longer open still changes the hash, so closing an
        // image leads to a rebuild.
        f.h = ~f.h * kFnvPrime;
      }
    }
  }
  return f.h;
}

std::pair<SharedDrawAssets, SharedDrawAssets> viewer_scenes(ModelsWorkspace& models, const ImagesWorkspace& images) {
  const std::uint64_t h = view_hash(models, images);
  // A hit returns the same shared pointers as the last build, without cloning any scene.
  if (models.scene_cache && models.scene_cache->hash == h)
    return {models.scene_cache->before, models.scene_cache->after};

  Mat4 frame = unit_frame_matrix({0, 0, 0}, 1);
  bool framed = false;
  DrawAssets before, after;
  for (const ModelEntry& model : models.models) {
    if (!model.before_scene) continue;  // still waiting for its preview
    // The first model with a before scene sets the frame for all, even when it is hidden, so
    // toggling visibility does not move the others.
    if (!framed) {
      frame = unit_frame_matrix(model.before_scene->center, model.before_scene->size);
      framed = true;
    }
    merge_into(before, with_slot_textures(*model.before_scene, model, model.before_slots, false, false, images),
               model.visible, frame);
    // The dereference holds because the before scene was checked above and `shown_scene` falls
    // back to it.
    merge_into(after, with_slot_textures(*shown_scene(model, true), model, model.after_slots, true, true, images),
               model.visible, frame);
  }
  models.scene_cache = ViewerSceneCache{h, std::make_shared<const DrawAssets>(std::move(before)),
                                        std::make_shared<const DrawAssets>(std::move(after))};
  return {models.scene_cache->before, models.scene_cache->after};
}

namespace {

// The union, in the viewer's frame, of a box round each visible model: `half` gives a model's half
// edges (its own units) along each axis.
template <class Half>
std::optional<Bounds> visible_union(const ModelsWorkspace& models, Half half) {
  const DrawScene* first = nullptr;
  double scale = 1;
  std::optional<Bounds> box;
  for (const ModelEntry& model : models.models) {
    if (!model.before_scene) continue;
    if (!first) {
      // The viewer's own frame, as `unit_frame_matrix` makes it of the first model.
      first = model.before_scene.get();
      // A zero, negative or non-finite size would spoil every division below, so the scale stays 1
      // then.
      if (std::isfinite(first->size) && first->size > 0) scale = first->size;
    }
    if (!model.visible) continue;
    const DrawScene& scene = *model.before_scene;
    Bounds own;
    bool finite = true;
    for (int i = 0; i < 3; ++i) {
      // Each model is placed relative to the first. If the first has size 2 and its centre at 0, a
      // model centred at x = 3 with a half edge of 0.5 gets centre 1.5 and reach 0.25, so it spans
      // 1.25 to 1.75.
      const double centre = (scene.center[i] - first->center[i]) / scale, reach = half(scene, i) / scale;
      own.min[i] = centre - reach;
      own.max[i] = centre + reach;
      finite = finite && std::isfinite(own.min[i]) && std::isfinite(own.max[i]);
    }
    // One model with a non-finite box is left out rather than spoiling the union of the others.
    if (!finite) continue;
    if (!box) box = own;
    for (int i = 0; i < 3; ++i) {
      box->min[i] = std::min(box->min[i], own.min[i]);
      box->max[i] = std::max(box->max[i], own.max[i]);
    }
  }
  return box;
}

}  // namespace

CameraReach visible_reach(const ModelsWorkspace& models) {
  const std::optional<Bounds> box = visible_union(models, [](const DrawScene& scene, int) { return scene.size / 2; });
  return box ? reach_of(*box) : CameraReach{};
}

std::optional<Bounds> visible_box(const ModelsWorkspace& models) {
  return visible_union(models, [](const DrawScene& scene, int axis) {
    const double edge = scene.extent[axis];
    // An extent that is negative or not finite is replaced by the largest edge, which gives a cube
    // on that axis.
    return std::isfinite(edge) && edge >= 0 ? edge / 2 : scene.size / 2;
  });
}

// `scene` has to be the model's after scene, or the before scene while there is none, because the
// lookup behind it searches that one.
DrawScene collect_model_draws(const DrawScene& scene, const ModelEntry& model, std::uint8_t side,
                              const ImagesWorkspace& images) {
  return with_slot_textures(scene, model, model.after_slots, true, side == 1, images);
}

std::optional<ModelComparePair> compare_scenes(const ModelsWorkspace& models, std::uint64_t model_id,
                                               const ImagesWorkspace& images) {
  const ModelEntry* model = find_model(models, model_id);
  if (!model) return std::nullopt;
  const DrawScene* scene = shown_scene(*model, true);
  if (!scene) return std::nullopt;
  // Both sides are cloned from one scene and fitted with the same centre and size, so they line up
  // and share one triangle and vertex count.
  const DrawScene original = collect_model_draws(*scene, *model, 0, images);
  const DrawScene result = collect_model_draws(*scene, *model, 1, images);
  return ModelComparePair{fit_transform(original, true, scene->center, scene->size),
                          fit_transform(result, true, scene->center, scene->size), scene->triangle_count,
                          scene->vertex_count};
}

std::optional<ModelCounts> model_totals(const ModelsWorkspace& models, bool after) {
  std::optional<ModelCounts> total;
  for (const ModelEntry& model : models.models) {
    std::optional<ModelCounts> counts = model.before_counts;
    // An optimised model without after counts adds nothing, rather than passing its old counts off
    // as the result; one not optimised yet counts as it was before.
    if (after) counts = model.after_counts ? model.after_counts : model.optimized ? std::nullopt : model.before_counts;
    if (!counts) continue;
    if (!total) total = ModelCounts{};
    total->triangles += counts->triangles;
    total->vertices += counts->vertices;
  }
  return total;
}

std::uint64_t output_bytes(const ModelsWorkspace& models, const ImagesWorkspace& images) {
  // Signed, because a re-encoded texture may be smaller than the embedded one and its difference
  // negative. A 1000-byte model whose 400-byte texture encodes to 250 adds 850.
  std::int64_t t = 0;
  for (const ModelEntry& model : models.models) {
    t += static_cast<std::int64_t>(model.optimized ? model.optimized->output.size()
                                   : model.source  ? model.source->size()
                                                   : 0);
    const auto group = images.groups.find("model:" + std::to_string(model.id));
    const bool changed = group != images.groups.end() && group->second.changed;
    for (const ModelTexture& texture : model.textures) {
      const ImageEntry* image = open_image(images, texture.image_id);
      // Only textures that were painted or whose group changed swap their size, and only with an
      // encoding that was not refused. The rest are already counted in the model's bytes.
      if (!image || !(changed || image->painted_bytes) || !image->encoded || image->encoded->refused) continue;
      const core::ImageFormat format = image->encoded->format;
      if (format != core::ImageFormat::Png && format != core::ImageFormat::Jpeg && format != core::ImageFormat::Webp)
        continue;
      t += static_cast<std::int64_t>(image->encoded->size) - static_cast<std::int64_t>(texture.embedded_size);
    }
  }
  return t > 0 ? static_cast<std::uint64_t>(t) : 0;
}

}  // namespace vantolin::ui
