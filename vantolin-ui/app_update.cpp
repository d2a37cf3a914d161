// The per-frame work of the application: bookkeeping, frame pacing, commands, then the layout.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <utility>
#include <variant>

#include <imgui.h>

#include "vantolin-core/encode/codecless_decoder.h"
#include "vantolin-ui/about.h"
#include "vantolin-ui/assets/assets_panel.h"
#include "vantolin-ui/commands/queue.h"
#include "vantolin-ui/console.h"
#include "vantolin-ui/drawn_text.h"
#include "vantolin-ui/envmaps/panels.h"
#include "vantolin-ui/host.h"
#include "vantolin-ui/idle.h"
#include "vantolin-ui/images/image_users.h"
#include "vantolin-ui/images/queries.h"
#include "vantolin-ui/images/save_compare.h"
#include "vantolin-ui/layout.h"
#include "vantolin-ui/lib.h"
#include "vantolin-ui/menu/menu_bar.h"
#include "vantolin-ui/panels/images_settings_panel.h"
#include "vantolin-ui/recipe/recipe_actions.h"
#include "vantolin-ui/sdf/panels.h"
#include "vantolin-ui/sheets/panels.h"
#include "vantolin-ui/stage/stage.h"

namespace vantolin::ui {

namespace {

constexpr double kPendingFrameMs = 30;
constexpr double kImagesPendingFrameMs = 100;

core::ProfilesStorage profiles_storage(Host& host) {
  core::ProfilesStorage storage;
  storage.read = [&host] { return host.read_profiles(); };
  storage.write = [&host](std::string_view text) { return host.write_profiles(text); };
  return storage;
}

void pace_frames(App& app) {
  if (!app.is_idle()) request_frame_within(app, kPendingFrameMs);
  // Playback asks for the next frame at once, for smooth motion.
  if (app.workspace == Workspace::Animations && app.animations.selected && app.animations.preview_playing)
    request_frame_within(app, 0);
  if (app.workspace == Workspace::Scenes && app.scenes.scene && app.scenes.scene->has_clip && app.scenes.playing)
    request_frame_within(app, 0);
}

// A batch run handles one file per frame: the next frame comes at once, not paced.
void pace_batch_runs(App& app) {
  for (const QueuedCommand& queued : app.commands.queue)
    if (queued.name == "batch.run" && std::holds_alternative<QueuedCommand::Deferred>(queued.state))
      request_frame_within(app, 0);
}

ImVec4 rgb(int r, int g, int b) { return ImVec4(r / 255.0f, g / 255.0f, b / 255.0f, 1.0f); }

// The Images panels: the top row, the settings panel on the left, the assets on the right and
// the stage between them.
void images_panels(App& app) {
  begin_top_panel("##images_top", 20, rgb(22, 24, 29), ImVec2(10, 6));
  const ImageEntry* selected = app.images.selection ? find_image(app.images, *app.images.selection) : nullptr;
  if (!selected) {
    ImGui::AlignTextToFramePadding();
    ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyle().Colors[ImGuiCol_TextDisabled]);
    draw_text("No image selected");
    ImGui::PopStyleColor();
  } else {
    save_compare_panel(*selected, app.images);
  }
  end_top_panel();

  const SidePanelLayout layout = side_panels("##images", work_area(app.console.height));
  begin_panel("##images_settings", layout.left, ImVec2(8, 8));
  images_settings_panel(app.images, image_users(app.images.selection, app.images, app.models, app.scenes));
  if (app.codecs) run_pending_image_ops(app.images, *app.codecs, app.log);
  end_panel();
  begin_panel("##images_assets", layout.right, ImVec2(8, 8), ImGuiWindowFlags_NoScrollbar);
  ImGui::BeginChild("##assets_scroll", ImVec2(0, 0), false);
  assets_panel(app.images, app.textures.get());
  ImGui::EndChild();
  end_panel();
  begin_panel("##images_stage", layout.centre, ImVec2(0, 0),
              ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
  images_stage(app.images, app.textures.get(), app.log);
  end_panel();
  side_panel_splitters("##images", layout);
}

// The Save recipe button of the SDF panel asks; the recipe is written once the panel is drawn.
void take_sdf_recipe_request(App& app, Host& host) {
  if (!std::exchange(app.sdf.save_recipe_requested, false)) return;
  core::Result<std::filesystem::path> target = resolve_recipe_target(app, std::nullopt);
  if (target) {
    core::Result<std::filesystem::path> saved = save_asset_recipe(app, host, *target);
    if (saved) return;
    target = core::fail(saved.error());
  }
  app.log.push(core::LogLevel::Error, "SDF: " + target.error());
}

// The area above the console: the current workspace's panels.
void central_area(App& app, Host& host, float console_height) {
  begin_panel("##workspace", work_area(console_height), ImVec2(0, 0));
  if (app.workspace == Workspace::Sheets && app.codecs)
    sheets_workspace_ui(app.sheets, app.images, *app.codecs, app.log, app.textures.get());
  if (app.workspace == Workspace::EnvMaps)
    envmaps_workspace_ui(app.envmaps, app.images, host, app.codecs ? *app.codecs : core::codecless_codecs(), app.log,
                         app.textures.get());
  if (app.workspace == Workspace::Sdf) {
    sdf_workspace_ui(app.sdf, app.images, host, app.log, app.textures.get());
    take_sdf_recipe_request(app, host);
  }
  end_panel();
}

}  // namespace

float round_to_32nd(float points) { return std::round(points * 32.0f) / 32.0f; }

void request_frame_within(App& app, double ms) {
  app.next_frame_ms = app.next_frame_ms ? std::min(*app.next_frame_ms, ms) : ms;
}

void update_app_state(App& app, Host& host, const FrameInput& frame) {
  app.next_frame_ms.reset();
  // Before any other workspace and any panel, so that the whole frame sees this frame's results.
  if (app.images.update(frame.now, app.textures.get(), host, app.log)) request_frame_within(app, kImagesPendingFrameMs);
  // Read once, on the first frame; a file that does not read leaves the built-ins.
  core::load_profiles(app.profiles, profiles_storage(host), app.log);
  advance_scene_clock(app.scenes, frame.now);
  app.models.handovers = collect_animation_handovers(app.animations);
  if (app.codecs) sync_painted_textures(app.models.paint, app.images, *app.codecs, app.log);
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
  frame.screen = ScreenMetrics{io.DisplayFramebufferScale.x, round_to_32nd(io.DisplaySize.x),
                               round_to_32nd(io.DisplaySize.y)};
  update_app_state(*this, host, frame);

  menu_bar_panel(*this, host);
  if (about_open) {
    // Decoded and uploaded once, before the window first shows.
    if (!logo) logo = make_logo(textures.get());
    about_window(about_open, *logo);
  }
  console_panel(*this, host);
  if (workspace == Workspace::Images) images_panels(*this);
  else central_area(*this, host, console.height);
  // A line typed this frame may have left a continuation waiting.
  if (!commands.queue.empty()) request_frame_within(*this, kPendingFrameMs);
}

}  // namespace vantolin::ui
