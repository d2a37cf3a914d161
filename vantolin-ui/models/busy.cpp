// The Models workspace's busy test.
#include "vantolin-ui/models/busy.h"

#include <algorithm>

#include "vantolin-ui/models/workspace.h"

namespace vantolin::ui {

bool models_busy(const ModelsWorkspace& models) {
  const bool entry_busy = std::any_of(models.models.begin(), models.models.end(), [](const ModelEntry& m) {
    return m.reoptimize_pending || m.optimize_in_flight || m.uv_edits_waiting || m.uv_job_in_flight ||
           !m.has_preview;
  });
  return entry_busy || models.remote.has_queued_jobs() || models.painted_textures_waiting > 0;
}

}  // namespace vantolin::ui
