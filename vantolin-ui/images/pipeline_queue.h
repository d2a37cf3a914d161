// Keeping the pipeline worker supplied: at most one preview job per image in flight, the jobs
// handed to the remote and the answers taken back.
#pragma once

#include <cstdint>
#include <vector>

#include "vantolin-ui/images/workspace.h"

namespace vantolin::ui {

// (Re)computes the image's preview: a Run with its settings now, or once the Run that is out has
// answered. Unknown ids are ignored.
void queue_image_job(ImagesWorkspace& images, std::uint64_t id);

// Hands a job on; never blocks, never fails toward the caller.
void send_image_job(PipelineRemote& pipeline, ImageJob job);

// Every answer ready now, in arrival order (inline: the first job that answers is run).
std::vector<PipelineResult> take_pipeline_results(PipelineRemote& pipeline);

}  // namespace vantolin::ui
