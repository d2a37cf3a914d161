// The animations worker's side: optimising a clip file and loading a rig model.
#pragma once

#include <memory>

#include "foundation/result.h"
#include "vantolin-core/model/anim/animation_glb.h"
#include "vantolin-ui/animations/jobs.h"
#include "vantolin-ui/workers/job_runner.h"

namespace vantolin::core {
class ImageDecoders;
}

namespace vantolin::ui {

// The optimiser's output with its animation-only copy read back as preview clips.
core::Result<std::shared_ptr<const OptimizedClip>> read_back_preview_clips(
    core::Result<core::AnimationGlbResult> output);

// Always answers; every failure is an error text in the reply.
ClipReply run_animation_job(const core::ImageDecoders* decoders, ClipJob job);

// The runner of the "vantolin-animations" worker (or of an inline remote).
std::unique_ptr<JobRunner<ClipJob, ClipReply>> animations_runner(std::shared_ptr<const core::ImageDecoders> decoders);

}  // namespace vantolin::ui
