// The Animations workspace's busy test.
#include "vantolin-ui/animations/busy.h"

#include <algorithm>

#include "vantolin-ui/animations/workspace.h"

namespace vantolin::ui {

bool animations_busy(const AnimationsWorkspace& animations) {
  const bool clip_busy =
      std::any_of(animations.clips.begin(), animations.clips.end(), [](const ClipEntry& c) { return c.job.pending(); });
  // Only the Loading state counts, so an entry that has left it no longer keeps the workspace
  // busy.
  const bool rig_loading = std::any_of(animations.rig_models.begin(), animations.rig_models.end(),
                                       [](const auto& load) { return load.second.state == RigLoad::State::Loading; });
  return clip_busy || animations.remote.has_queued_jobs() || rig_loading;
}

// The pending operation is a variant, and any alternative other than Idle counts as exporting,
// including one added later.
bool animations_exporting(const AnimationsWorkspace& animations) {
  return !std::holds_alternative<pending_op::Idle>(animations.pending);
}

}  // namespace vantolin::ui
