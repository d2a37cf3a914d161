// The idle and settled tests: flags and queue lengths that only the user interface thread changes.
#include "vantolin-ui/idle.h"

#include <algorithm>

#include "vantolin-ui/lib.h"

namespace vantolin::ui {

bool images_busy(const ImagesWorkspace& images) {
  const bool entry_busy = std::any_of(images.entries.begin(), images.entries.end(), [](const ImageEntry& e) {
    return e.busy || e.rerun_pending || e.pending_bake_key.has_value();
  });
  return entry_busy || images.running_bake.has_value() || images.pipeline.has_queued_jobs() ||
         images.pending_hdr_convert.has_value() || images.pending_channel_op.has_value();
}

bool images_follow_up_unsent(const ImagesWorkspace& images) {
  return std::any_of(images.entries.begin(), images.entries.end(), [](const ImageEntry& e) {
    return e.result.has_value() && !e.encoded && !e.summary_request;
  });
}

bool scenes_busy(const ScenesWorkspace& scenes) {
  return scenes.pending_dialog.has_value() || scenes.work_in_flight;
}

bool models_busy(const ModelsWorkspace& models) {
  const bool entry_busy = std::any_of(models.models.begin(), models.models.end(), [](const ModelEntry& m) {
    return m.reoptimize_pending || m.optimize_in_flight || m.uv_edits_waiting || m.uv_job_in_flight ||
           !m.has_preview;
  });
  return entry_busy || models.remote.has_queued_jobs() || models.painted_textures_waiting > 0;
}

bool animations_busy(const AnimationsWorkspace& animations) {
  const bool clip_busy = std::any_of(animations.clips.begin(), animations.clips.end(),
                                     [](const ClipEntry& c) { return c.rerun || c.optimize_in_flight; });
  const bool rig_unanswered = std::any_of(animations.rig_reads.begin(), animations.rig_reads.end(),
                                          [](const auto& read) { return !read.second; });
  return clip_busy || animations.remote.has_queued_jobs() || rig_unanswered;
}

bool is_settled(const App& app) {
  return !images_busy(app.images) && !scenes_busy(app.scenes) && !models_busy(app.models) &&
         !animations_busy(app.animations);
}

bool App::is_idle() const {
  return is_settled(*this) && !models.export_in_progress && !animations.export_in_progress;
}

}  // namespace vantolin::ui
