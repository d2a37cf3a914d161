// The Scenes workspace state: the open scene bundle, its camera, playback and pending work.
#pragma once

#include <cstdint>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "vantolin-ui/requests.h"

namespace vantolin::ui {

struct SceneTextureSlot {
  std::optional<std::uint64_t> image_id;  // the image open in Images for this texture
  bool edited = false;
};

struct OpenScene {
  std::string name;
  std::string fallback_name;  // stands in when the name is empty
  std::size_t meshes = 0;
  std::size_t textures = 0;
  std::size_t nodes = 0;
  std::uint32_t manifest_version = 0;
  std::string folder;  // the folder it was opened from
  std::vector<SceneTextureSlot> slots;
  // Its playback: a clip to play and that clip's duration in seconds (0 when unknown).
  bool has_clip = false;
  double clip_duration = 0;
};

struct ScenesWorkspace {
  std::optional<OpenScene> scene;
  std::uint64_t viewer_id = 0;
  double camera_distance = 4.0;
  double camera_yaw = std::numbers::pi / 4;
  double camera_pitch = std::numbers::pi / 5;
  double ambient = 0.3;
  double sun = 1.0;
  std::uint64_t next_request_id = kScenesRequestStart;
  SharedRequests requests;  // the application's registry; none for a workspace made on its own
  std::size_t unsaved_edits = 0;
  bool work_in_flight = false;
  std::uint64_t recorded_fingerprint = 1;  // the texture fingerprint at the last open or save
  std::uint64_t scenes_opened = 0;
  std::optional<std::uint64_t> pending_dialog;
  std::optional<std::uint64_t> export_request;  // the export file dialog's request id
  std::optional<std::uint64_t> pack_split_pending;  // the Pack/Split panel's folder or files dialog
  // The playback clock.
  std::optional<double> last_frame_time;
  std::optional<bool> drag_saved_playing;  // the play state saved aside while the timeline is dragged
  bool playing = false;
  double playback_time = 0;
};

// The open scene's display name: its name, else its second name.
std::string scene_display_name(const OpenScene& scene);

// The settings group of the scene's textures in Images: "scene:" and the folder it was opened from.
std::string scene_group_key(const OpenScene& scene);

// Advances the playback clock to `now` (seconds); the clip loops.
void advance_scene_clock(ScenesWorkspace& scenes, double now);

}  // namespace vantolin::ui
