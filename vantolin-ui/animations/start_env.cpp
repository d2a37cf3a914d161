// The Animations workspace's start-up variables: the chosen animation and a decimation for every clip.
#include "vantolin-ui/animations/start_env.h"

#include <vector>

namespace vantolin::ui {

void apply_start_animation(AnimationsWorkspace& animations, std::uint64_t index) {
  animations.animation_index = index;
  animations.playhead = 0;
  animations.playing = true;
}

void apply_start_anim_decimate(AnimationsWorkspace& animations, double rot_deg) {
  std::vector<std::uint64_t> ids;
  for (const ClipEntry& clip : animations.clips) ids.push_back(clip.id);
  for (std::uint64_t id : ids) {
    core::AnimationOptimizeSettings settings = find_clip(animations, id)->settings;
    settings.rot_deg = rot_deg;
    settings.decimate = true;
    settings.quantize_rotations = true;
    set_clip_settings(animations, id, std::move(settings));
  }
}

}  // namespace vantolin::ui
