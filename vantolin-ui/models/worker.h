// The models worker's runner: previews, optimisations and UV reads and writes, each answered once.
#pragma once

#include <memory>
#include <vector>

#include "vantolin-core/image/image_source.h"
#include "vantolin-core/model/gltf/draco/draco_codec.h"
#include "vantolin-ui/models/jobs.h"
#include "vantolin-ui/workers/job_runner.h"

namespace vantolin::ui {

// Given once when the worker is made.
struct ModelsWorkerContext {
  std::shared_ptr<const core::ImageDecoders> decoders;
  std::shared_ptr<const core::DracoCodec> draco;
};

// The decoder and the document compressor of a codec; both empty without one.
core::DracoCodecs draco_codecs(const core::DracoCodec* codec);

// Never fails as a function: every failure is the reply's message.
ModelReply run_models_job(const ModelsWorkerContext& context, ModelJob job);

// A GLB read without Draco and its draw scene, as the preview and the optimised view are read.
core::Result<DrawScene> read_draw_scene(std::span<const std::uint8_t> glb, const core::ImageDecoders* decoders);

// An optimisation's answer from its output: no `after` when the view bytes are the shown bytes,
// else their scene (a view that does not read back fails the whole answer).
core::Result<OptimizedData> finish_optimize_reply(const ModelsWorkerContext& context, core::OptimizeOutput output,
                                                  const SharedBytes& shown);
// Written UV bytes with their flattened scene when they flatten.
WrittenUvs finish_uv_write_reply(std::vector<std::uint8_t> bytes);

std::unique_ptr<JobRunner<ModelJob, ModelReply>> models_runner(ModelsWorkerContext context);

}  // namespace vantolin::ui
