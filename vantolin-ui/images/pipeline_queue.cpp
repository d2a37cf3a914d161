// The busy and rerun rule of image previews, and the remote calls that carry the jobs.
#include "vantolin-ui/images/pipeline_queue.h"

#include <utility>

namespace vantolin::ui {

void queue_image_job(ImagesWorkspace& images, std::uint64_t id) {
  ImageEntry* entry = find_image(images, id);
  if (entry == nullptr) return;
  entry->summary_due.reset();
  entry->summary_request.reset();
  if (entry->busy) {
    // The newest settings go out when the answer to the running job arrives.
    entry->rerun_pending = true;
    return;
  }
  entry->busy = true;
  entry->rerun_pending = false;
  ++entry->generation;
  send_image_job(images.pipeline, RunJob{entry->id, entry->generation, entry->settings, entry->source_info.format,
                                         source_webp_lossless(*entry)});
}

void send_image_job(PipelineRemote& pipeline, ImageJob job) { pipeline.send(std::move(job)); }

std::vector<PipelineResult> take_pipeline_results(PipelineRemote& pipeline) { return pipeline.take_results(); }

}  // namespace vantolin::ui
