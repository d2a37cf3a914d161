// The Scenes workspace's display name, texture group key and playback clock.
#include "vantolin-ui/scenes/workspace.h"

#include <cmath>

namespace vantolin::ui {

std::string scene_display_name(const OpenScene& scene) {
  return scene.name.empty() ? scene.fallback_name : scene.name;
}

std::string scene_group_key(const OpenScene& scene) { return "scene:" + scene.folder; }

void advance_scene_clock(ScenesWorkspace& scenes, double now) {
  if (!scenes.scene || !scenes.scene->has_clip) return;
  const double dt = scenes.last_frame_time ? now - *scenes.last_frame_time : 0.0;
  scenes.last_frame_time = now;
  const double duration = scenes.scene->clip_duration;
  if (scenes.drag_saved_playing || !scenes.playing) return;
  if (!std::isfinite(dt) || dt <= 0 || !(duration > 0)) return;
  scenes.playback_time = std::fmod(scenes.playback_time + dt, duration);
}

}  // namespace vantolin::ui
