// The playback transitions the inspector's controls ask for, applied after they are drawn.
#include "vantolin-ui/scenes/playback_actions.h"

#include <algorithm>
#include <cmath>

#include "vantolin-ui/scenes/keys.h"

namespace vantolin::ui {

// The pointer leads into scenes.playback itself, so it must not be used after that playback is
// reset or replaced.
const ScenePlayback* playback_of(const ScenesWorkspace& scenes, std::string_view mesh) {
  return scenes.playback && scenes.playback->mesh == mesh ? &*scenes.playback : nullptr;
}

// A playing mesh answers with its own clip even when that is none, meaning the whole timeline; the
// first clip is the fallback only when this mesh is not playing.
std::optional<std::size_t> chooser_selection(const ScenesWorkspace& scenes, std::string_view mesh) {
  if (const ScenePlayback* playing = playback_of(scenes, mesh)) return playing->clip;
  if (!scenes.scene) return std::nullopt;
  const core::BundleMesh* found = find_scene_mesh(*scenes.scene, mesh);
  if (found && !found->model.clips.empty()) return 0;
  return std::nullopt;
}

// PlayPause, Choose and AsOpened start a playback when this mesh has none, replacing another
// mesh's; Stop and the scrub actions then do nothing.
void apply_playback_action(ScenesWorkspace& scenes, const std::string& mesh, const PlaybackAction& action) {
  ScenePlayback* playback = scenes.playback && scenes.playback->mesh == mesh ? &*scenes.playback : nullptr;
  auto start = [&](std::optional<std::size_t> clip, bool as_opened) {
    scenes.playback = new_scene_playback(mesh, clip);
    scenes.playback->as_opened = as_opened;
  };
  if (std::holds_alternative<playback_action::PlayPause>(action)) {
    if (playback) playback->playing = !playback->playing;
    else start(chooser_selection(scenes, mesh), false);
  } else if (const auto* choose = std::get_if<playback_action::Choose>(&action)) {
    if (!playback) return start(choose->clip, false);
    playback->clip = choose->clip;
    playback->time = 0;
    playback->playing = true;
  } else if (std::holds_alternative<playback_action::Stop>(action)) {
    if (playback) scenes.playback.reset();
  } else if (const auto* opened = std::get_if<playback_action::AsOpened>(&action)) {
    if (playback) playback->as_opened = opened->value;
    else start(chooser_selection(scenes, mesh), opened->value);
  } else if (!playback) {
    return;  // the time slider only shows while this mesh plays
  } else if (std::holds_alternative<playback_action::ScrubBegin>(action)) {
    // Only the first ScrubBegin records whether it was playing; a second would record the paused
    // state and ScrubEnd would not resume.
    if (!playback->scrub_resume) {
      playback->scrub_resume = playback->playing;
      playback->playing = false;
    }
  } else if (const auto* scrub = std::get_if<playback_action::Scrub>(&action)) {
    const double duration = scenes.scene ? playback_duration(*playback, *scenes.scene) : 0;
    // With a duration of 4, a scrub to 5.2 gives 4 and one to -1 gives 0. The inner max keeps the
    // upper bound from falling below the lower, which std::clamp does not allow.
    playback->time = std::clamp(scrub->time, 0.0, std::max(duration, 0.0));
    // NaN passes through std::clamp unchanged, as its comparisons are all false, so it is turned
    // into 0 here.
    if (std::isnan(scrub->time)) playback->time = 0;
  } else if (std::holds_alternative<playback_action::ScrubEnd>(action)) {
    if (playback->scrub_resume) {
      playback->playing = *playback->scrub_resume;
      playback->scrub_resume.reset();
    }
  }
}

}  // namespace vantolin::ui
