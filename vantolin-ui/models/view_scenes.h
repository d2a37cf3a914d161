// The merged before/after scenes of every open model, the change hash that keeps them, the
// texture a primitive draws with, the one-model "On model" pair and the totals above the viewer.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include "vantolin-ui/images/workspace.h"
#include "vantolin-ui/models/workspace.h"

namespace vantolin::ui {

// The sampler every texture taken from Images draws with: linear, mipmapped, repeating.
inline constexpr SamplerKey kImagesTextureSampler{};

// Texture keys of an image's pixels; the renderer uploads a key once.
std::uint64_t painted_texture_key(const ImageEntry& image);
std::uint64_t source_texture_key(const ImageEntry& image);
// Results are counted process-wide from 1, as draw ids are: the top bit keeps the two apart.
std::uint64_t result_texture_key(const ImageEntry& image);

// The image of Images one primitive of a model draws with; none keeps the model's own texture.
// `after_scene` looks the record up in the after scene (the before one when there is none yet),
// `processed` takes the processed result once the image's group was changed and a result exists.
std::optional<DrawTexture> resolve_draw_texture(const ModelEntry& model, const std::vector<PrimitiveSlot>& slots,
                                                const DrawPrimitive& record, bool after_scene, bool processed,
                                                const ImagesWorkspace& images);

// FNV-1a over everything the viewer pair depends on; scenes count by their serial numbers and
// images by their stamps, so the cost does not grow with the models' sizes.
std::uint64_t view_hash(const ModelsWorkspace& models, const ImagesWorkspace& images);

// The before and after pair the Models viewer draws, rebuilt only when the hash moved.
std::pair<SharedDrawAssets, SharedDrawAssets> viewer_scenes(ModelsWorkspace& models, const ImagesWorkspace& images);

// Where the visible models lie in the viewer's space, which fits only the first model into the
// unit box: a box round each one's own (a cube of its largest edge about its centre). The first
// model alone, or nothing visible, gives the unit box at the origin the camera presets are made for.
CameraReach visible_reach(const ModelsWorkspace& models);
// The visible models' own boxes in the viewer's frame, what opening one frames; none with nothing visible.
std::optional<Bounds> visible_box(const ModelsWorkspace& models);

// A copy of a model's scene whose slot primitives draw the images Images holds for them; side 0
// the images as they are, side 1 their processed results.
DrawScene collect_model_draws(const DrawScene& scene, const ModelEntry& model, std::uint8_t side,
                              const ImagesWorkspace& images);

// One model shown twice in its own unit frame, differing only in the textures.
struct ModelComparePair {
  DrawAssets before;
  DrawAssets after;
  std::uint64_t triangles = 0;
  std::uint64_t vertices = 0;
};
std::optional<ModelComparePair> compare_scenes(const ModelsWorkspace& models, std::uint64_t model_id,
                                               const ImagesWorkspace& images);

// Summed counts before or after; none when no model adds any.
std::optional<ModelCounts> model_totals(const ModelsWorkspace& models, bool after);

// What exporting every model would about write: each model's bytes with its re-encoded textures.
std::uint64_t output_bytes(const ModelsWorkspace& models, const ImagesWorkspace& images);

}  // namespace vantolin::ui
