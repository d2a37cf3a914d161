// The Animations workspace state as a new application starts with it, and what others read of it.
#include "vantolin-ui/animations/workspace.h"

#include <utility>


namespace vantolin::ui {

AnimationsWorkspace::AnimationsWorkspace(AnimationsRemote animations,
                                         std::shared_ptr<const core::DracoCodec> codec)
    : remote(std::move(animations)), draco(std::move(codec)) {}

std::optional<std::string> selected_clip_rig(const AnimationsWorkspace& animations) {
  // No rig can be read yet, so no clip plays on one.
  (void)animations;
  return std::nullopt;
}

namespace {
bool hands_over(const core::AnimationOptimizeSettings& s) {
  // Stripping the geometry alone leaves the exported file's animation as it is.
  return s.drop_dead_tracks || s.collapse_constant || s.decimate || s.quantize_rotations ||
         s.drop_unassigned_bones || s.start_at_zero || s.drop_scale || s.add_bind_pose ||
         s.loop_fix != core::LoopFix::Off || s.root_motion != core::RootMotion::Keep;
}
}  // namespace

std::vector<AnimationHandover> collect_animation_handovers(const AnimationsWorkspace& animations) {
  std::vector<AnimationHandover> out;
  for (const ClipEntry& clip : animations.clips)
    if (clip.has_own_mesh && hands_over(clip.settings)) out.push_back({clip.source, clip.name, clip.settings});
  return out;
}

}  // namespace vantolin::ui
