// The batch model port's animation entries: the animation optimiser's own entry points.
#pragma once

#include <optional>
#include <string>

#include "foundation/result.h"
#include "vantolin-core/common/settings/animation_settings.h"
#include "vantolin-ui/batch/model_port.h"

namespace vantolin::ui {

// An empty `rig` is what the model path passes for a file without vertices; with vertices it
// passes the file itself. A failure comes back as the error in the result.
core::Result<BatchAnimationResult> batch_optimize_animation_glb(BatchByteView glb, std::optional<BatchByteView> rig,
                                                                const core::AnimationOptimizeSettings& settings);

// Returns plain bytes, so it has no error channel of its own; report lines go out through `sink`.
BatchBytes batch_optimize_animation_over_mesh(BatchByteView mesh_result, BatchByteView rig,
                                              const core::AnimationOptimizeSettings& settings, const std::string& name,
                                              const BatchLineSink& sink);

}  // namespace vantolin::ui
