// The batch model port's animation entries: the animation optimiser's own entry points.
#include "vantolin-ui/batch/animation_port.h"

#include "vantolin-core/model/anim/animation_glb.h"

namespace vantolin::ui {

// Nothing is decided here: the views and the settings go straight to the core call. A missing rig
// stays a missing rig.
core::Result<BatchAnimationResult> batch_optimize_animation_glb(BatchByteView glb, std::optional<BatchByteView> rig,
                                                                const core::AnimationOptimizeSettings& settings) {
  auto out = core::optimize_animation_glb(glb, rig, settings);
  if (!out) return core::fail(out.error());
  // The bytes are moved out of the core result, so the result must not be read for them
  // afterwards.
  return BatchAnimationResult{std::move(out->bytes), out->clip_count, out->geometry_stripped};
}

BatchBytes batch_optimize_animation_over_mesh(BatchByteView mesh_result, BatchByteView rig,
                                              const core::AnimationOptimizeSettings& settings, const std::string& name,
                                              const BatchLineSink& sink) {
  // Core takes the name, an owned copy of the rig bytes and the settings as one record. The record
  // lives to the end of this call, as long as core needs it.
  const core::MeshAnimationSource source{name, BatchBytes(rig.begin(), rig.end()), settings};
  return core::optimize_animation_over_mesh(mesh_result, source, sink);
}

}  // namespace vantolin::ui
