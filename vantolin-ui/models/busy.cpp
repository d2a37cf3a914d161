// The Models workspace's busy test.
#include "vantolin-ui/models/busy.h"

#include <algorithm>

#include "vantolin-ui/models/workspace.h"

namespace vantolin::ui {

// A UV edit that is not yet written counts as busy just like a write in flight, and so does a
// model with no before_scene.
bool model_busy(const ModelEntry& m) {
  const auto* loaded = std::get_if<UvReady>(&m.uv);
  const bool writing = loaded && (loaded->state.uvs_dirty || loaded->state.write_in_flight);
  return m.job.pending() || writing || !m.before_scene;
}

// Paint waiting to be applied counts too, though no entry shows it.
bool models_busy(const ModelsWorkspace& models) {
  const bool entry_busy = std::any_of(models.models.begin(), models.models.end(), model_busy);
  return entry_busy || models.link.has_queued_jobs() || !models.paint.pending_paint.empty();
}

}  // namespace vantolin::ui
