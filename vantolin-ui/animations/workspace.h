// The Animations workspace state: open clips, rig candidates and models, playback and the jobs'
// bookkeeping, with the small operations that change them outside the per-frame update.
#pragma once

#include <compare>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "vantolin-core/common/log.h"
#include "vantolin-core/common/settings/animation_settings.h"
#include "vantolin-core/model/anim/animation_glb.h"
#include "vantolin-core/model/anim/clip.h"
#include "vantolin-ui/animations/jobs.h"
#include "vantolin-ui/animations/preview_clips.h"
#include "vantolin-ui/animations/rig_model.h"
#include "vantolin-ui/animations/rig_source.h"
#include "vantolin-ui/models/workspace.h"
#include "vantolin-ui/workers/job_slot.h"
#include "vantolin-ui/host/requests.h"
#include "vantolin-ui/view3d/viewer.h"

namespace vantolin::core {
class DracoCodec;
}

namespace vantolin::ui {

// Where the Animations workspace's request counter starts; its seam gives it.
inline constexpr std::uint64_t kAnimationsRequestStart = std::uint64_t{1} << 42;

// A change waits this long for the next one before its job is sent.
inline constexpr double kClipRerunDelay = 0.2;

struct ClipRun {
  core::AnimationOptimizeSettings settings;
  std::optional<RigSource> rig;
  bool operator==(const ClipRun&) const = default;
};

struct ClipResult {
  ClipRun run;
  std::shared_ptr<const core::AnimationGlbResult> output;
  SharedPreviewClips after_clips;
};

struct ClipEntry {
  std::uint64_t id = 0;
  std::string name;
  std::filesystem::path path;
  SharedBytes bytes;
  std::string content_key;
  core::ClipFileSummary summary;
  SharedPreviewClips preview_clips;
  SharedBytes mesh_glb;  // draws the file's own mesh; none without one
  std::set<std::string> node_names;
  std::uint64_t node_count = 0;
  core::AnimationOptimizeSettings settings;
  JobSlot job;  // the optimise job: due a moment after the last edit
  // The rig resolved at the last frame: unset before the first, then none or a source.
  std::optional<std::optional<RigSource>> rig;
  std::optional<ClipRun> in_flight;
  std::optional<ClipResult> result;
  std::optional<std::string> last_error;
};

struct RigEntry {
  RigSource source;
  std::string name;
  std::set<std::string> joints;
  bool has_skin = false;
  // The joints by hash, for matching many clips quickly; empty or out of step: `joints` is used.
  std::vector<std::pair<std::uint64_t, std::string>> joint_index;
};

// The entry with its joint index.
RigEntry indexed_rig(RigSource source, std::string name, std::set<std::string> joints, bool has_skin);
std::uint64_t joint_hash(std::string_view name);

struct ModelRig {
  std::string name;
  std::string label;  // the model's content key
  SharedBytes glb;
  std::uint64_t model_id = 0;
  std::set<std::string> node_names;
  std::map<std::string, std::optional<std::uint64_t>> texture_slots;
  bool has_skin = false;
};

struct RigLoad {
  enum class State : std::uint8_t { Loading, Loaded, Failed };
  State state = State::Loading;
  SharedRigModel model;  // set when Loaded
};

namespace pending_op {
struct Idle {};
struct SaveRequested {
  std::uint64_t clip = 0;
};
struct AwaitingSave {
  std::string clip_name;
  SharedBytes bytes;
  std::uint64_t request = 0;
  std::uint64_t size_as_opened = 0;
};
struct ExportRequested {};
// A clip file waiting for the folder; its report line is filled in once the write is done.
struct FolderFile {
  std::string name;
  SharedBytes bytes;
  std::string clip;
  std::uint64_t size_as_opened = 0;
  std::size_t line = 0;
};
struct AwaitingFolder {
  std::vector<FolderFile> files;
  std::vector<std::string> report;
  std::uint64_t request = 0;
  std::uint64_t asked = 0;  // clips the export was asked for, those that did not optimize too
};
struct AwaitingBindPoseSave {
  std::string rig_name;
  SharedBytes bytes;
  std::uint64_t request = 0;
};
}  // namespace pending_op

// Only one save or export waits at a time.
using PendingClipOp =
    std::variant<pending_op::Idle, pending_op::SaveRequested, pending_op::AwaitingSave, pending_op::ExportRequested,
                 pending_op::AwaitingFolder, pending_op::AwaitingBindPoseSave>;

// The outcome of the last export of every clip into a folder.
struct ClipExportReport {
  std::vector<std::string> lines;
  std::optional<std::filesystem::path> folder;  // none: cancelled, or nothing to export
  std::uint64_t written = 0;
  std::uint64_t asked = 0;               // clips the export was asked for
  std::vector<std::string> not_written;  // the reason of each prepared file that was not written
  bool folder_asked = true;              // false when no clip could be prepared, so no dialog was shown
};

struct ViewKey {
  std::uint64_t clip = 0;
  std::uint64_t animation = 0;
  bool seamless = false;
  bool operator==(const ViewKey&) const = default;
};

struct ClipTotals {
  std::uint64_t clips = 0;
  std::uint64_t bytes_before = 0;
  std::uint64_t bytes_after = 0;
  std::uint64_t keys_before = 0;
  std::uint64_t keys_after = 0;
  std::uint64_t animations = 0;
};

struct AnimationsWorkspace {
  AnimationsWorkspace(AnimationsRemote remote, std::shared_ptr<const core::DracoCodec> draco);

  std::optional<std::uint64_t> selected;
  std::optional<double> last_frame_time;
  std::optional<std::uint64_t> import_request;
  std::optional<RigSource> rig_choice;  // none: automatic
  std::vector<ClipEntry> clips;
  ViewerState viewer;
  std::vector<ModelRig> model_rigs;
  std::vector<RigEntry> rigs;
  std::vector<core::LogEntry> log_lines;  // moved into the message log first thing each frame
  AnimationsRemote remote;
  PendingClipOp pending;
  double playhead = 0;
  bool playing = true;
  std::optional<bool> scrub_resume;
  std::map<RigSource, RigLoad> rig_models;
  std::uint64_t animation_index = 0;
  std::shared_ptr<const core::DracoCodec> draco;
  std::uint64_t next_clip_id = 1;
  std::uint64_t next_request_id = kAnimationsRequestStart;
  double now = 0;  // host clock at the start of the frame; base of every due time
  bool show_joints = false;
  bool seamless = false;
  bool changed_only = false;
  // Per rig, a texture slot's image open in Images; the preview's only, nothing is written with it.
  std::map<RigSource, std::map<std::string, std::uint64_t>> texture_choices;
  SharedRequests requests;  // where its dialogs are recorded; none for a workspace on its own
  std::optional<ClipExportReport> export_report;
  std::optional<ViewKey> last_view_key;    // what the playhead step saw last
  const void* last_after_clips = nullptr;  // identity of the after clips it saw
  // Seamless-loop variants by source clip, emptied past 64 entries.
  std::vector<std::pair<std::shared_ptr<const PreviewClip>, std::shared_ptr<const PreviewClip>>> loop_cache;
  // The preview's rig assets with their linked textures, and the key they were built for.
  std::uint64_t draw_cache_key = 0;
  std::shared_ptr<const DrawAssets> draw_cache;
  // The rig the camera was last framed on, and the box it was framed on: the camera presets' reach.
  std::weak_ptr<const RigModel> framed_rig;
  CameraReach view_reach;
};

ClipEntry* find_clip(AnimationsWorkspace& animations, std::uint64_t id);
const ClipEntry* find_clip(const AnimationsWorkspace& animations, std::uint64_t id);

// A new generation, due `kClipRerunDelay` after now: a burst of edits sends one job.
void schedule_rerun(AnimationsWorkspace& animations, ClipEntry& clip);

// An unknown id changes nothing.
void set_clip_settings(AnimationsWorkspace& animations, std::uint64_t id, core::AnimationOptimizeSettings settings);
// Every clip gets its own copy, all due at the same time; the number of clips.
std::uint64_t apply_settings_to_all_clips(AnimationsWorkspace& animations,
                                          const core::AnimationOptimizeSettings& settings);

void close_clip(AnimationsWorkspace& animations, std::uint64_t id);

// Clips with a mesh first, then the Models rigs, a file open as both offered once, as the clip.
void rebuild_rigs(AnimationsWorkspace& animations);

// Pauses and sets the playhead, wrapped into the longer side's duration.
void seek_preview(AnimationsWorkspace& animations, double t);

struct SelectedClips {
  std::shared_ptr<const PreviewClip> before;
  std::shared_ptr<const PreviewClip> after;
};
SelectedClips selected_clip_results(const AnimationsWorkspace& animations);

ClipTotals clip_totals(const AnimationsWorkspace& animations);

// One record per clip that carries its own mesh and has a reduction pass or fix switched on.
std::vector<AnimationSource> collect_animation_sources(const AnimationsWorkspace& animations);

}  // namespace vantolin::ui
