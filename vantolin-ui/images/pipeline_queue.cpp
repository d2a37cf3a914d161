// The busy and rerun rule of image previews, and the remote calls that carry the jobs.
#include "vantolin-ui/images/pipeline_queue.h"

#include <utility>

namespace vantolin::ui {

void queue_image_job(ImagesWorkspace& images, std::uint64_t id) {
  ImageEntry* entry = find_image(images, id);
  if (entry == nullptr) return;
  entry->summary_due.reset();
  entry->summary_request.reset();
  // While a Run is out, the newest settings go out when its answer arrives.
  if (!entry->job.send_now()) return;
  send_image_job(images.pipeline, RunJob{entry->id, entry->job.generation, entry->settings, entry->source_info.format,
                                         source_webp_lossless(*entry)});
}

void send_image_job(PipelineRemote& pipeline, ImageJob job) { pipeline.send(std::move(job)); }

std::vector<PipelineResult> take_pipeline_results(PipelineRemote& pipeline) { return pipeline.take_results(); }

}  // namespace vantolin::ui
