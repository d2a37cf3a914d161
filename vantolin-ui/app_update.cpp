// The per-frame work of the application: bookkeeping, frame pacing, commands, then the layout.
#include <algorithm>
#include <cmath>
#include <string>
#include <variant>

#include <imgui.h>

#include "vantolin-ui/about.h"
#include "vantolin-ui/commands/queue.h"
#include "vantolin-ui/console.h"
#include "vantolin-ui/drawn_text.h"
#include "vantolin-ui/host.h"
#include "vantolin-ui/idle.h"
#include "vantolin-ui/images/save_compare.h"
#include "vantolin-ui/lib.h"
#include "vantolin-ui/menu/menu_bar.h"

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

void images_top_row(const App& app) {
  ImGui::PushStyleColor(ImGuiCol_ChildBg, rgb(22, 24, 29));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(10, 6));
  const float height = std::max(20.0f, ImGui::GetTextLineHeight() + 12.0f);
  ImGui::BeginChild("##images_top", ImVec2(0, height), false, ImGuiWindowFlags_AlwaysUseWindowPadding);
  const ImageEntry* selected = app.images.selection ? find_image(app.images, *app.images.selection) : nullptr;
  if (!selected) {
    ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyle().Colors[ImGuiCol_TextDisabled]);
    draw_text("No image selected");
    ImGui::PopStyleColor();
  } else {
    save_compare_panel(*selected, app.images);
  }
  ImGui::EndChild();
  ImGui::PopStyleVar();
  ImGui::PopStyleColor();
  ImGui::Separator();
}

// The area above the console: the current workspace's panels.
void central_area(const App& app, float console_height) {
  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(viewport->WorkPos, ImGuiCond_Always);
  ImGui::SetNextWindowSize(
      ImVec2(viewport->WorkSize.x, std::max(viewport->WorkSize.y - console_height, 0.0f)), ImGuiCond_Always);
  const ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                                 ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings |
                                 ImGuiWindowFlags_NoBringToFrontOnFocus;
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
  ImGui::Begin("##workspace", nullptr, flags);
  ImGui::PopStyleVar(2);
  if (app.workspace == Workspace::Images) images_top_row(app);
  ImGui::End();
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
  central_area(*this, console.height);
  // A line typed this frame may have left a continuation waiting.
  if (!commands.queue.empty()) request_frame_within(*this, kPendingFrameMs);
}

}  // namespace vantolin::ui
