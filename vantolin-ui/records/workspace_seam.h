// The seam between the shell and a workspace: what each workspace fills in, and `App` walks in tab order.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/result.h"
#include "vantolin-ui/records/records.h"
#include "vantolin-ui/host/dialog.h"
#include "vantolin-ui/host/requests.h"

namespace vantolin::ui {

struct App;
struct CameraReach;
class Host;
struct Openers;
class RowFlow;
struct ViewerModels;
struct ViewerState;

// A workspace's identity: a name of its own, so a workspace added later joins no list here.
struct Workspace {
  std::string_view id;
  friend constexpr bool operator==(Workspace, Workspace) = default;
  // The built-in workspaces the App holds the state of.
  static const Workspace Images, Sheets, EnvMaps, Sdf, Models, Animations, Scenes;
};
inline constexpr Workspace Workspace::Images{"images"};
inline constexpr Workspace Workspace::Sheets{"sheets"};
inline constexpr Workspace Workspace::EnvMaps{"envmaps"};
inline constexpr Workspace Workspace::Sdf{"sdf"};
inline constexpr Workspace Workspace::Models{"models"};
inline constexpr Workspace Workspace::Animations{"animations"};
inline constexpr Workspace Workspace::Scenes{"scenes"};

// Every entry may be empty: the workspace has nothing of that kind.
struct WorkspaceSeam {
  Workspace tab;
  std::string_view word;  // the tab's word

  // The frame's first work, before the profiles are read and before any other workspace, so
  // that the whole frame sees this frame's results.
  std::function<void(App&, Host&, double now)> first_update;
  // The frame's bookkeeping after the profiles are read, in tab order.
  std::function<void(App&, Host&, double now)> update;
  // Work in flight: the application is not settled while any workspace is busy.
  std::function<bool(const App&)> busy;
  // Work beyond `busy` that keeps the application from idling (an export).
  std::function<bool(const App&)> exporting;
  // While its tab is shown: the next frame at once (playback).
  std::function<bool(const App&)> animating;

  // Its command family: the rows it adds to the command table.
  std::function<std::vector<CommandSpec>()> commands;

  // Its entries of the shell's openers.
  std::function<void(Openers&)> openers;
  // Where its request counter starts (none: it asks no dialogs): its ids run from here to the
  // next start among the seams. What it does with an answer the registry awaited.
  std::optional<std::uint64_t> request_start;
  std::function<void(App&, Host&, std::uint64_t id, DialogReply&)> on_reply;

  // While its tab is shown: its panels, inside the work area's panel unless it lays out the
  // whole area itself.
  std::function<void(App&, Host&)> panels;
  bool lays_out_whole_area = false;
  // While its tab is shown: the strip above its panels that compares before and after.
  std::function<void(App&)> compare;
  // While its tab is shown: its group of the top bar, after the Open button.
  std::function<void(App&, Host&, RowFlow&)> top_bar;

  // While its tab is shown, the asset a recipe action without a file acts on (what it has
  // selected). Empty: recipes are not for this workspace, and the top bar has no Recipe menu.
  std::function<core::Result<std::filesystem::path>(const App&)> recipe_asset;
  // While its tab is shown, the settings group a profile applies to when what it has selected
  // has one of its own; none: the selected image's.
  std::function<std::optional<std::string>(const App&)> settings_group;

  // Its 3D viewer. The viewer commands act on the shown tab's; with none shown, a viewer setting
  // goes to the first seam's in tab order.
  std::function<ViewerState&(App&)> viewer;
  // While its viewer is shown: whether it has anything to show, what a camera preset frames,
  // and the before/after pair a capture draws, as the viewer draws it.
  std::function<bool(const App&)> viewer_ready;
  std::function<CameraReach(const App&)> viewer_reach;
  std::function<ViewerModels(App&)> viewer_models;

  // Its block of the app.status report. The blocks keep the report's own order, not the tabs':
  // by `status_place`, then `status_closing` after every block.
  std::function<void(const App&, std::vector<std::string>&)> status;
  int status_place = 0;
  std::function<void(const App&, std::vector<std::string>&)> status_closing;
};

// Whose dialog an id answers: a workspace's (`asker`) from its start (excluded) to `last`
// (included), the commands' (no `asker`) above `kCommandsRequestStart`.
struct RequestRange {
  std::optional<Workspace> asker;
  std::uint64_t start = 0;
  std::uint64_t last = 0;
};

// The seams' ranges in the order of their ids, each up to the next one's start, the commands'
// last. Two seams may not share a start, and every start lies below the commands'.
std::vector<RequestRange> request_ranges(const std::vector<WorkspaceSeam>& seams);

// The range that holds this id; none for an id at or below the lowest start.
std::optional<RequestRange> request_range_of(const std::vector<RequestRange>& ranges, std::uint64_t id);

// The seam of this tab, or none.
const WorkspaceSeam* find_workspace(const std::vector<WorkspaceSeam>& seams, Workspace tab);

// The rows of several command families, one family after another.
std::vector<CommandSpec> command_families(std::vector<std::vector<CommandSpec>> families);

// The word app.workspace takes for this tab: its tab word in lower case.
std::string workspace_command_word(const WorkspaceSeam& seam);

// Calls a handler the shell may have left empty.
template <class Handler, class... Args>
void call_handler(const Handler& handler, Args&&... args) {
  if (handler) handler(std::forward<Args>(args)...);
}

}  // namespace vantolin::ui
