// The Animations workspace's busy test.
#include "vantolin-ui/animations/busy.h"

#include <algorithm>

#include "vantolin-ui/animations/workspace.h"

namespace vantolin::ui {

bool animations_busy(const AnimationsWorkspace& animations) {
  const bool clip_busy = std::any_of(animations.clips.begin(), animations.clips.end(),
                                     [](const ClipEntry& c) { return c.rerun || c.optimize_in_flight; });
  const bool rig_unanswered = std::any_of(animations.rig_reads.begin(), animations.rig_reads.end(),
                                          [](const auto& read) { return !read.second; });
  return clip_busy || animations.remote.has_queued_jobs() || rig_unanswered;
}

}  // namespace vantolin::ui
