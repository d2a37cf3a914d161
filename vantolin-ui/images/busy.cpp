// The Images workspace's busy test: flags and queue lengths that only the user interface thread changes.
#include "vantolin-ui/images/busy.h"

#include <algorithm>

#include "vantolin-ui/images/workspace.h"

namespace vantolin::ui {

bool images_busy(const ImagesWorkspace& images) {
  const bool entry_busy = std::any_of(images.entries.begin(), images.entries.end(), [](const ImageEntry& e) {
    return e.job.pending() || e.pending_bake_key.has_value();
  });
  return entry_busy || images.running_bake.has_value() || images.pipeline.has_queued_jobs() ||
         images.pending_hdr_convert.has_value() || images.pending_channel_op.has_value();
}

bool images_follow_up_unsent(const ImagesWorkspace& images) {
  return std::any_of(images.entries.begin(), images.entries.end(),
                     [](const ImageEntry& e) { return e.result.has_value() && !e.encoded && !e.summary_request; });
}

}  // namespace vantolin::ui
