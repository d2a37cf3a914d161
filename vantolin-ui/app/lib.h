// The application state: every workspace, the console, the commands, the log, the profiles and the window facts.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <imgui.h>

#include "vantolin-core/common/log.h"
#include "vantolin-core/common/recipe/profiles_file.h"
#include "vantolin-ui/animations/workspace.h"
#include "vantolin-ui/app/console_model.h"
#include "vantolin-ui/app/openers.h"
#include "vantolin-ui/batch/animation_port.h"
#include "vantolin-ui/records/command_queue.h"
#include "vantolin-ui/batch/cook_port.h"
#include "vantolin-ui/host/dialog_replies.h"
#include "vantolin-ui/batch/model_port.h"
#include "vantolin-ui/records/workspace_seam.h"
#include "vantolin-ui/envmaps/workspace.h"
#include "vantolin-ui/images/workspace.h"
#include "vantolin-ui/models/batch_port.h"
#include "vantolin-ui/models/workspace.h"
#include "vantolin-ui/on_model/state.h"
#include "vantolin-ui/textures/textures.h"
#include "vantolin-ui/workers/worker.h"
#include "vantolin-ui/scenes/workspace.h"
#include "vantolin-ui/sdf/workspace.h"
#include "vantolin-ui/sheets/workspace.h"
#include "vantolin-ui/view3d/port.h"
#include "vantolin-ui/view3d/viewer.h"

namespace vantolin::core {
class ImageCodecs;
class DracoCodec;
}  // namespace vantolin::core

namespace vantolin::ui {

class Host;

// The GPU backend's name and the adapter's name.
struct GpuDescription {
  std::string backend;
  std::string adapter;
};

// The window as of the last frame, each figure rounded to 1/32 of a point.
struct ScreenMetrics {
  float pixels_per_point = 1;
  float width = 0;
  float height = 0;
};

// Milliseconds since the program started.
using Clock = std::function<double()>;

// What `App` is built from.
struct AppStart {
  std::shared_ptr<const core::ImageCodecs> codecs;
  std::shared_ptr<const core::DracoCodec> draco;
  bool spawn_workers = true;  // false: every remote runs its jobs inline on this thread
  Clock clock;
  RepaintRequest repaint;                 // the workers' immediate repaint request, callable from any thread
  std::shared_ptr<TexturePort> textures;  // none: images are laid out but not shown
  std::shared_ptr<View3dPort> view3d;     // none: 3D views draw nothing
  // Every workspace's seam, in tab order, and the command table: the shell's choice.
  std::vector<WorkspaceSeam> workspaces;
  std::vector<CommandSpec> commands;
};

struct App {
  // Sets the look of `context` (when given), starts the workers and builds every workspace.
  explicit App(AppStart start, ImGuiContext* context = nullptr);

  // The whole per-frame work, inside a Dear ImGui frame.
  void update(Host& host);
  // No work of any kind is pending.
  bool is_idle() const;
  // The codecs it was built with, else those without any codec library.
  const core::ImageCodecs& image_codecs() const;
  // The word of this tab's seam; empty for a tab no seam claims.
  std::string_view workspace_name(Workspace tab) const;

  ImagesWorkspace images;
  ScenesWorkspace scenes;
  ModelsWorkspace models;
  AnimationsWorkspace animations;
  OnModelView on_model;
  SheetsWorkspace sheets;
  EnvMapsWorkspace envmaps;
  SdfWorkspace sdf;
  core::MessageLog log;
  core::ProfilesState profiles;  // the built-ins first; loaded on the first frame
  ConsoleInput console;
  CommandQueue commands;
  DialogReplies dialogs;
  // Every dialog still awaiting its answer, with the workspace (or the commands) that asked.
  SharedRequests requests = std::make_shared<RequestRegistry>();
  std::optional<GpuDescription> gpu;
  std::shared_ptr<CaptureQueue> captures;
  std::shared_ptr<const core::ImageCodecs> codecs;
  std::string new_profile_name;
  std::optional<std::pair<std::string, std::string>> profile_rename;
  std::optional<std::string> profile_delete_pending;
  std::shared_ptr<TexturePort> textures;
  std::shared_ptr<View3dPort> view3d;  // the 3D renderer; none without a GL context
  std::optional<Texture> logo;         // made before the About window first shows, kept to the end
  bool about_open = false;
  // A menu action that shows a dialog, with the frames to go before it runs: the dialog holds the
  // window while it is up, so the menu it came from must first be drawn closed.
  struct MenuDialogDue {
    std::uint8_t action = 0;
    std::uint8_t frames = 0;
  };
  std::optional<MenuDialogDue> menu_dialog_due;
  std::optional<ScreenMetrics> screen;
  Workspace workspace;  // the tab shown; the first seam's at the start
  // The three workers' remotes, as the application starts them.
  struct Remotes {
    PipelineRemote pipeline;
    ModelsRemote models;
    AnimationsRemote animations;
  };

  // How soon the last update asked for the next frame, in milliseconds (0: at once);
  // none: only input or a worker draws the next one.
  std::optional<double> next_frame_ms;
  // While set, a frame that brings no input and only moves progress on (a batch run's next file)
  // may stay undrawn until this many milliseconds have passed since the last drawn one.
  std::optional<double> progress_frame_ms;

  // Every workspace's seam, in tab order; the shell walks these.
  std::vector<WorkspaceSeam> workspaces;
  // Who opens each kind of file: each seam's entries.
  Openers openers;
  // What batch runs use of the model code; an empty entry makes each model an ERROR line.
  BatchModelPort batch_models = model_batch_port();

 private:
  App(const AppStart& start, Remotes remotes);
};

// Sets the window's look on the context's style.
void apply_app_style(ImGuiStyle& style);

// The frame's facts that do not come from the application itself.
struct FrameInput {
  double now = 0;  // seconds since the program started
  std::optional<ScreenMetrics> screen;
};

// The frame's bookkeeping without drawing: profiles, workspaces, pacing, commands, metrics.
void update_app_state(App& app, Host& host, const FrameInput& frame);

// Asks for the next frame within `ms` milliseconds, keeping an earlier request.
void request_frame_within(App& app, double ms);

// Rounds to the nearest 1/32 of a point.
float round_to_32nd(float points);

}  // namespace vantolin::ui
