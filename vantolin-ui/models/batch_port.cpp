// The batch model port over the light GLB reader, the optimisation driver and the animation code.
#include "vantolin-ui/models/batch_port.h"

#include <memory>

#include "vantolin-core/model/cook/cook.h"
#include "vantolin-core/model/gltf/optimize/optimize.h"
#include "vantolin-ui/batch/animation_port.h"
#include "vantolin-ui/batch/cook_port.h"
#include "vantolin-ui/models/glb.h"
#include "vantolin-ui/models/worker.h"

namespace vantolin::ui {

namespace {

// The texture reader takes a shared buffer while the port is handed a view, so the bytes are
// copied into a buffer that does not depend on the caller's.
SharedGlb shared_copy(BatchByteView bytes) {
  return std::make_shared<const std::vector<std::uint8_t>>(bytes.begin(), bytes.end());
}

// Turns the port's edits into the optimiser's inputs and its output into the port's result. A
// failure comes back with the optimiser's own error text.
core::Result<BatchModelResult> optimize(BatchByteView input, const core::OptimizeSettings& settings,
                                        std::span<const BatchTextureEdit> edits, const core::DracoCodec* draco) {
  // An edit is matched to its image by index and by the length of the image it was made from.
  const std::vector<EmbeddedImage> images = read_model_textures(shared_copy(input));
  std::vector<core::EditedImage> edited;
  for (const BatchTextureEdit& edit : edits) {
    // The source length starts at 0 and stays 0 when the GLB has no embedded image with the edit's
    // index.
    core::EditedImage image{edit.bytes, edit.mime, edit.image, 0};
    for (const EmbeddedImage& embedded : images)
      if (embedded.image_index == edit.image) image.source_length = embedded.size;
    edited.push_back(std::move(image));
  }
  core::OptimizeInputs inputs;
  inputs.edited_images = edited;
  inputs.draco = draco_codecs(draco);
  inputs.cook = core::cook_with_settings;
  auto output = core::optimize_model(input, settings, inputs);
  if (!output) return core::fail(output.error());
  return BatchModelResult{std::move(output->output), std::move(output->cooked_glb), std::move(output->notes)};
}

}  // namespace

// Fills a table of functions. The lambdas capture nothing, so the port carries no model state and
// each call works from the bytes it is given.
BatchModelPort model_batch_port() {
  BatchModelPort port;
  port.inspect_glb = [](BatchByteView glb) -> std::optional<BatchGlbFacts> {
    const std::optional<GlbSummary> summary = inspect_glb(glb);
    if (!summary) return std::nullopt;
    return BatchGlbFacts{summary->vertex_count, summary->animation_count};
  };
  port.read_model_textures = [](BatchByteView glb) {
    std::vector<BatchModelTexture> textures;
    // The image bytes are copied into each entry, so the list stays valid after the shared copy
    // made for this call is gone.
    for (const EmbeddedImage& image : read_model_textures(shared_copy(glb)))
      textures.push_back({image.image_index, image.file_name, BatchBytes(image.bytes().begin(), image.bytes().end()),
                          texture_status_label(image)});
    return textures;
  };
  // The label was worked out when the textures were read and stored in the entry, so it is only
  // handed back here. An entry built in another way needs that field filled too.
  port.texture_status_label = [](const BatchModelTexture& texture) { return texture.lock; };
  port.optimize_model = optimize;
  port.optimize_animation_glb = batch_optimize_animation_glb;
  port.optimize_animation_over_mesh = batch_optimize_animation_over_mesh;
  port.cook_hubo = batch_cook_hubo;
  return port;
}

}  // namespace vantolin::ui
