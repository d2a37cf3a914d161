// The animation optimiser: every clip of a file fixed, reduced and measured in one run.
#pragma once

#include "vantolin-core/model/anim/clip.h"
#include "vantolin-core/model/anim/report.h"
#include "vantolin-core/model/anim/rig.h"
#include "vantolin-core/common/settings/animation_settings.h"

namespace vantolin::core {

// Fixes (start at zero, root motion, dropped scale, loop), then the key reduction passes, then
// verification against the fixed clip; a "bind_pose" clip is added with a rig when asked.
// Reads its inputs only and never fails: odd input gives odd but defined figures.
OptimizeReport optimize_clips(const ClipFile& file, const Rig* rig, const AnimationOptimizeSettings& settings);

}  // namespace vantolin::core
