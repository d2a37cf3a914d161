// The per-frame work of the application: bookkeeping, frame pacing, commands, then the layout.
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <variant>

#include <imgui.h>

#include "vantolin-ui/app/lib.h"
#include "vantolin-ui/app/profile_ops.h"
#include "vantolin-ui/commands/registry/queue.h"
#include "vantolin-ui/menu/menu_bar.h"
#include "vantolin-ui/host/host.h"
#include "vantolin-ui/shell/about.h"
#include "vantolin-ui/shell/console.h"
#include "vantolin-ui/top_bar/top_bar.h"
#include "vantolin-ui/widgets/layout.h"

namespace vantolin::ui {

namespace {

constexpr double kPendingFrameMs = 30;
// A batch run's progress is drawn about twice a second: on a software rasteriser under load one
// drawn frame costs about as much as a small file, so a faster rate still draws nearly every one.
constexpr double kBatchProgressFrameMs = 500;

void pace_frames(App& app) {
  if (!app.is_idle()) request_frame_within(app, kPendingFrameMs);
  const WorkspaceSeam* shown = find_workspace(app.workspaces, app.workspace);
  if (shown && shown->animating && shown->animating(app)) request_frame_within(app, 0);
}

// A batch run handles one file per frame: the next frame comes at once, not paced, and only
// some of those frames are drawn, unless the shown workspace plays something.
void pace_batch_runs(App& app) {
  for (const QueuedCommand& queued : app.commands.queue)
    if (queued.name == "batch.run" && std::holds_alternative<QueuedCommand::Deferred>(queued.state)) {
      request_frame_within(app, 0);
      const WorkspaceSeam* shown = find_workspace(app.workspaces, app.workspace);
      if (!(shown && shown->animating && shown->animating(app))) app.progress_frame_ms = kBatchProgressFrameMs;
    }
}

// The shown workspace's compare strip and panels; the area above the console is one panel
// unless the workspace lays it out itself.
void workspace_area(App& app, Host& host) {
  const WorkspaceSeam* shown = find_workspace(app.workspaces, app.workspace);
  if (shown && shown->compare) shown->compare(app);
  if (shown && shown->lays_out_whole_area) {
    call_handler(shown->panels, app, host);
    return;
  }
  begin_panel("##workspace", work_area(app.console.height), ImVec2(0, 0));
  if (shown) call_handler(shown->panels, app, host);
  end_panel();
}

}  // namespace

void update_app_state(App& app, Host& host, const FrameInput& frame) {
  app.next_frame_ms.reset();
  app.progress_frame_ms.reset();
  for (const WorkspaceSeam& seam : app.workspaces) call_handler(seam.first_update, app, host, frame.now);
  // Read once, on the first frame; a file that does not read leaves the built-ins.
  load_profiles(app, host);
  for (const WorkspaceSeam& seam : app.workspaces) call_handler(seam.update, app, host, frame.now);
  pace_frames(app);
  run_command_queue(app, host);
  // A continuation still waiting is polled again within 30 ms.
  if (!app.commands.queue.empty()) request_frame_within(app, kPendingFrameMs);
  pace_batch_runs(app);
  if (frame.screen) app.screen = frame.screen;
}

void App::update(Host& host) {
  const ImGuiIO& io = ImGui::GetIO();
  FrameInput frame;
  frame.now = ImGui::GetTime();
  // Both corners are rounded before the size is taken; the window's corner is the origin.
  frame.screen =
      ScreenMetrics{io.DisplayFramebufferScale.x, round_to_32nd(io.DisplaySize.x), round_to_32nd(io.DisplaySize.y)};
  update_app_state(*this, host, frame);
  // Captures pushed by the commands go to this frame's paint.
  if (pump_capture_queue(*ImGui::GetBackgroundDrawList(), captures, view3d.get())) request_frame_within(*this, 0);

  menu_bar_panel(*this, host);
  if (about_open) {
    // Decoded and uploaded once, before the window first shows.
    if (!logo) logo = make_logo(textures.get());
    about_window(about_open, *logo);
  }
  begin_top_panel("##top_bar", 20, ImGui::GetStyle().Colors[ImGuiCol_WindowBg], ImVec2(8, 4));
  top_bar_row(*this, host);
  end_top_panel();
  console_panel(*this, host);
  workspace_area(*this, host);
  // A line typed this frame may have left a continuation waiting.
  if (!commands.queue.empty()) request_frame_within(*this, kPendingFrameMs);
}

}  // namespace vantolin::ui
