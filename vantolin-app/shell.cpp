// The window application: the per-frame driver around the application state and the desktop host.
#include "vantolin-app/shell.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <chrono>
#include <iostream>
#include <span>
#include <system_error>

#include "foundation/memory_budget.h"
#include "foundation/utf8.h"
#include "vantolin-app/gl_textures.h"
#include "vantolin-app/memory_probe.h"
#include "vantolin-app/screenshot.h"
#include "vantolin-app/start_settings.h"
#include "vantolin-app/viewer_env.h"
#include "vantolin-codecs/codec_set.h"
#include "vantolin-codecs/draco.h"
#include "vantolin-core/common/recipe/builtin_profiles.h"
#include "vantolin-core/image/io/png_writer.h"
#include "vantolin-ui/animations/start_env.h"
#include "vantolin-ui/app/idle.h"
#include "vantolin-ui/app/open_paths.h"
#include "vantolin-ui/commands/registry/queue.h"
#include "vantolin-ui/commands/shell/table.h"
#include "vantolin-ui/dialog_routing.h"
#include "vantolin-ui/image_users.h"
#include "vantolin-ui/images/settings_groups.h"
#include "vantolin-ui/menu/menu_bar.h"
#include "vantolin-ui/scenes/picked_files.h"
#include "vantolin-ui/scenes/workspace.h"
#include "vantolin-ui/shell/workspaces.h"
#include "vantolin-ui/text/logged_warnings.h"
#include "vantolin-ui/widgets/cursor.h"

namespace vantolin::app {

namespace fs = std::filesystem;

namespace {

const std::chrono::steady_clock::time_point g_process_start = std::chrono::steady_clock::now();

// "{path} did not open: {why}", the why from the newest error its opening logged.
std::string path_refusal(const core::MessageLog& log, std::uint64_t mark, const fs::path& path) {
  // `mark` is the log's count from before the path was opened, so errors of earlier paths are not
  // blamed on this one.
  std::optional<std::string> why = ui::error_logged_since(log, mark);
  if (!why) return path.string() + " did not open.";
  const std::string name = path.filename().string();
  // Drops a leading file name the message would repeat: for "/a/cube.glb", "cube.glb: bad header"
  // becomes "/a/cube.glb did not open: bad header". The 2 covers the colon and the space.
  if (!name.empty() && why->starts_with(name + ": ")) why->erase(0, name.size() + 2);
  return path.string() + " did not open: " + *why;
}

// Looks for the name of a known software rasterizer anywhere in the renderer string, in exact
// letter case. "other" covers everything else, hardware included.
std::string device_type(const std::string& renderer) {
  for (const char* software : {"llvmpipe", "softpipe", "swrast", "SwiftShader"})
    if (renderer.find(software) != std::string::npos) return "software";
  return "other";
}

}  // namespace

void apply_start_profile(ui::App& app, std::string_view id) {
  const auto& profiles = core::builtin_profiles();
  auto profile = std::find_if(profiles.begin(), profiles.end(), [&](const auto& p) { return p.id == id; });
  if (profile == profiles.end()) return;
  // An open scene being looked at takes the profile for its textures; otherwise the selected
  // image's group does, or "images".
  if (app.workspace == ui::Workspace::Scenes && app.scenes.scene) {
    const std::string group = ui::scene_group_key(*app.scenes.scene);
    app.images.groups.try_emplace(group);  // textures opened later still take the profile
    ui::set_group_settings(app.images, group, profile->settings);
    return;
  }
  ui::apply_settings_to_selected_group(app.images, profile->settings);
}

void apply_on_model_images(ui::App& app, const std::optional<std::string>& image,
                           const std::optional<std::string>& profile, const EnvReader& given) {
  const std::optional<std::uint64_t> index = image ? parse_index(*image) : std::nullopt;
  // Turns the 1-based number into an offset: "3" starts at entry 2. A missing, unreadable or zero
  // number starts at the first entry, and a number past the end leaves the selection as it was.
  const std::uint64_t start = index && *index > 0 ? *index - 1 : 0;
  for (std::size_t i = start; i < app.images.entries.size(); ++i) {
    // Selected before the test, so when no entry has an owner the last one stays selected.
    app.images.selection = app.images.entries[i].id;
    if (!std::holds_alternative<ui::OwnerNone>(
            ui::image_owner(app.images.selection, app.images, app.models, app.scenes)))
      break;
  }
  app.workspace = ui::Workspace::Images;
  // The cameras are reset only when the view was off; a view already on keeps the camera it has.
  if (!app.on_model.on) app.on_model.reset_cameras();
  app.on_model.on = true;
  // An empty reader stands for the process environment; a caller can pass its own to supply the
  // variables instead.
  const EnvReader read = given ? given : EnvReader([](const char* name) { return env_text(name); });
  apply_viewer_env(app.on_model.viewer, read);
  if (auto word = read("VANTOLIN_FILTERING"))
    if (auto filtering = ui::TextureFiltering::parse(*word)) app.on_model.view.filtering = *filtering;
  const ui::ImageEntry* selected = app.images.selection ? ui::find_image(app.images, *app.images.selection) : nullptr;
  if (selected == nullptr || !profile) return;
  const auto& profiles = core::builtin_profiles();
  auto found = std::find_if(profiles.begin(), profiles.end(), [&](const auto& p) { return p.id == *profile; });
  if (found != profiles.end()) ui::set_group_settings(app.images, selected->group, found->settings);
}

double elapsed_ms() {
  const auto since = std::chrono::steady_clock::now() - g_process_start;
  if (since.count() < 0) return 0;
  return std::chrono::duration<double, std::milli>(since).count();
}

Shell::Shell(std::unique_ptr<McpServer> mcp, std::unique_ptr<DesktopHost> host, std::unique_ptr<ui::App> app)
    : out(&std::cout), err(&std::cerr), mcp_(std::move(mcp)), host_(std::move(host)), app_(std::move(app)) {}

// `create_shell` gives the host a raw pointer to the server, so the server has to be the last to
// go.
Shell::~Shell() {
  app_.reset();
  host_.reset();
  mcp_.reset();
}

void Shell::frame_rendered() {
  if (app_->textures) app_->textures->frame_rendered();
}

std::optional<std::uint64_t> Shell::texture_changes() const {
  // The cast gives null both for a missing port and for one of another type, so both answer none.
  if (const auto* gl = dynamic_cast<const GlTexturePort*>(app_->textures.get())) return gl->changes();
  return std::nullopt;
}

std::optional<double> Shell::progress_frame_ms() const { return app_->progress_frame_ms; }

void Shell::prepare_paint() {
  // ImGui has draw data only after its frame has been rendered, so this does nothing before then.
  if (app_->view3d)
    if (const ImDrawData* data = ImGui::GetDrawData()) app_->view3d->prepare(*data);
}

void Shell::update(const FrameInput& input, WindowControl& window) {
  // Set by `end_at_start`; nothing else of the frame runs, so neither dropped files nor commands
  // are handled on the way out.
  if (end_at_start_) {
    window.close();
    return;
  }
  ui::App& app = *app_;
  DesktopHost& host = *host_;
  if (!input.dropped_paths.empty()) {
    std::vector<fs::path> paths(input.dropped_paths.begin(), input.dropped_paths.end());
    ui::open_paths(app, host, paths);
  }
  // The answers of the dialogs closed before this frame; a question the close asks now is answered
  // in the next one, and a close while its question awaits that answer is the same request.
  std::vector<ui::DialogReply> replies = host.take_replies();
  if (input.close_requested) ui::request_quit(app, host);
  for (auto& reply : replies) ui::route_dialog_reply(app, host, std::move(reply));
  if (mcp_) {
    // Tool calls enter the same command queue as the script's lines. The reply is kept under the
    // queued id until `deliver_tool_results` gets the finished commands further down.
    for (ToolCall& call : drain_tool_calls(*mcp_)) {
      const std::uint64_t id = ui::queue_command_json(app, host, call.name, call.arguments);
      mcp_->add_pending(id, std::move(call.reply));
    }
  }

  // Drops, dialog replies and tool calls are handed over before this, and results are collected
  // after it. The script therefore sees results of lines it started in earlier frames, never of
  // those it starts in this one.
  app.update(host);
  if (ui::take_crosshair_request()) window.show_crosshair();
  // Taken once per frame and shared by the script and the MCP server, since each picks out its own
  // results by id.
  const std::vector<ui::CommandResult> finished = ui::take_finished_commands(app);

  if (script) {
    if (script_step(*script, app, host, app.is_idle(), finished, *out)) {
      // Only a status of 0 is replaced, so a 1 set earlier is kept.
      if (script->failed && exit_code_ == 0) exit_code_ = kScriptFailedStatus;
      script.reset();
      // With a screenshot still to take, the window stays open and the frame count restarts, so
      // the picture's delay runs from the end of the script.
      if (!screenshot_path) window.close();
      else shot_frames = 0;
    }
    // Keeps frames coming while the script counts its delay and waits for results, even when
    // nothing else asks for a repaint.
    window.request_repaint(0);
  }
  if (mcp_) deliver_tool_results(*mcp_, finished);
  if (host.quit_requested()) window.close();
  if (screenshot_path) screenshot_hook(input, window);
  // The application gives milliseconds, the window takes seconds: 250 becomes 0.25.
  if (app.next_frame_ms) window.request_repaint(*app.next_frame_ms / 1000.0);
}

// Runs once per frame as a small state machine: choose the rig, seek to the time, ask for the
// picture, then write it when a later frame's input brings it. Each step clears its own request or
// sets a flag, so it happens once.
void Shell::screenshot_hook(const FrameInput& input, WindowControl& window) {
  ++shot_frames;
  if (input.picture) {
    // The input is const and the conversion works in place, hence the copy. It has to come before
    // encoding because PNG stores straight alpha.
    std::vector<std::uint8_t> rgba = input.picture->rgba;
    unpremultiply_rgba(rgba);
    auto png = core::encodeRgba8(rgba, static_cast<std::uint32_t>(input.picture->width),
                                 static_cast<std::uint32_t>(input.picture->height), 6);
    core::Result<void> written =
        png ? DiskFileSystem().write(*screenshot_path, *png) : core::Result<void>(core::fail(png.error()));
    if (!written) {
      // An unattended run must not end as a success without its picture.
      *err << "screenshot not written to " << screenshot_path->string() << ": " << written.error() << "\n";
      err->flush();
      // This replaces a 3 left by a failed script: a missing picture outranks it.
      exit_code_ = 1;
    }
    // The window closes whether or not the file was written; the exit status tells the two apart.
    window.close();
    return;
  }
  // Idle alone is not enough: image work that is due but not yet sent would still change the
  // picture.
  const bool ready = app_->is_idle() && !ui::images_follow_up_unsent(app_->images);
  if (ready && rig_name && shot_frames >= kScreenshotDelayFrames) {
    // A name no candidate has leaves the rig to be found by its bones.
    ui::AnimationsWorkspace& animations = app_->animations;
    animations.rig_choice.reset();
    // The loop does not stop at a match, so of several rigs with the same name the last is chosen.
    for (const ui::RigEntry& rig : animations.rigs)
      if (rig.name == *rig_name) animations.rig_choice = rig.source;
    rig_name.reset();
    // Restarts the count at 20 instead of 0: with a threshold of 31, the next step can come on the
    // 11th call from here, which leaves the new rig a few frames to show.
    shot_frames = 20;
    window.request_repaint(0);
    // Leaves before the seek, which waits until the chosen rig has had its frames.
    return;
  }
  if (ready && time_seconds && shot_frames >= kScreenshotDelayFrames) {
    ui::seek_preview(app_->animations, *time_seconds);
    time_seconds.reset();
    // Also holds back the picture request just below, as 20 is under its threshold.
    shot_frames = 20;
  }
  // The flag keeps later frames from asking again while the picture is on its way, and a running
  // script holds the request back until all its lines are reported.
  if (ready && !shot_requested && shot_frames >= kScreenshotDelayFrames && !script) {
    shot_requested = true;
    window.request_picture();
  }
  // Without this an idle window might draw no further frames, and the count would stop short of
  // its threshold.
  window.request_repaint(0);
}

// The order matters: the application comes first because the server is built from its command
// registry, then the paths are opened, and only then are the variables applied that act on what
// was opened. An ImGui context must already be current.
std::unique_ptr<Shell> create_shell(const ShellStart& start) {
  // Readers measure large allocations against this before they make them.
  core::set_memory_probe(linux_free_memory);
  ui::AppStart app_start;
  app_start.codecs = std::make_shared<const codecs::CodecSet>();
  app_start.draco = std::make_shared<const codecs::DracoBridgeCodec>();
  app_start.spawn_workers = start.spawn_workers;
  app_start.clock = elapsed_ms;
  app_start.repaint = wake_window_loop;
  app_start.textures = start.textures;
  app_start.view3d = start.view3d;
  app_start.workspaces = ui::builtin_workspaces();
  // The command table is built from the workspaces, so they have to be filled in first.
  app_start.commands = ui::build_command_table(app_start.workspaces);
  auto app = std::make_unique<ui::App>(std::move(app_start), ImGui::GetCurrentContext());
  if (!start.loop.gl_renderer.empty())
    app->gpu = ui::GpuDescription{"OpenGL", start.loop.gl_renderer + " (" + device_type(start.loop.gl_renderer) +
                                                ", driver " + start.loop.gl_version + ")"};
  if (start.view3d_error) app->log.push(core::LogLevel::Warning, "3D views are off: " + *start.view3d_error);
  app->log.push(core::LogLevel::Info, kGreeting);

  auto mcp = std::make_unique<McpServer>(app->commands.registry, start.mcp_address, wake_window_loop);
  DesktopHostOptions host_options;
  auto host = std::make_unique<DesktopHost>(std::move(host_options));
  host->set_mcp(mcp.get());
  // `app` is moved into the shell later on, but the object it owns stays where it is, so this
  // pointer remains valid for the callback.
  ui::App* app_ptr = app.get();
  host->set_notice([app_ptr](const std::string& line) { app_ptr->log.push(core::LogLevel::Warning, line); });

  // The command line: "--mcp" switches the server on (once); every other argument that names
  // something on disk is opened.
  if (std::find(start.args.begin(), start.args.end(), "--mcp") != start.args.end())
    host->mcp()->set_enabled(true, app->log);
  // An unattended run has no window log to read: it reports each path that did not open.
  const bool unattended = env_path("VANTOLIN_COMMANDS").has_value();
  std::vector<std::string> refused_paths;
  std::vector<fs::path> paths;
  for (const auto& arg : start.args) {
    if (arg == "--mcp") continue;
    std::error_code ec;
    // The overload with an error code does not throw, so an unreadable path is treated as absent
    // and the start goes on.
    const bool exists = fs::exists(fs::path(arg), ec);
    if (!unattended) {
      if (exists) paths.emplace_back(arg);
    } else if (!exists) {
      // A path that simply is not there gives false with no error set, so the reason is filled in
      // here. Other causes, such as a denied permission, keep their own message.
      if (!ec) ec = std::make_error_code(std::errc::no_such_file_or_directory);
      if (!arg.empty()) refused_paths.push_back(arg + " did not open: " + ec.message());
    } else {
      // One at a time, so that each refusal is told apart.
      const std::uint64_t mark = app->log.pushed();
      const fs::path path[] = {fs::path(arg)};
      if (ui::open_paths(*app, *host, path) == 0) refused_paths.push_back(path_refusal(app->log, mark, path[0]));
    }
  }
  // A run with a window opens all its paths in a single call; in an unattended run this list stays
  // empty.
  if (!paths.empty()) ui::open_paths(*app, *host, paths);

  // Applied after the paths are opened, because the profile goes to the open scene or the selected
  // image's group.
  if (auto profile = env_text("VANTOLIN_PROFILE")) apply_start_profile(*app, *profile);
  // Always written: unset or any other word is the 3D viewer.
  {
    const auto view = env_text("VANTOLIN_VIEW");
    // "uv" gives 1, "split" gives 2 and everything else 0; the scenes view below takes the same
    // mode.
    app->models.view_mode = view == "uv" ? 1 : view == "split" ? 2 : 0;
    app->scenes.view_mode = app->models.view_mode;
  }
  if (auto overlay = env_text("VANTOLIN_UV_OVERLAY"))
    ui::set_scene_uv_overlay(app->scenes, *host, fs::path(*overlay), app->image_codecs(), app->log);
  if (auto word = env_text("VANTOLIN_FILTERING"))
    if (auto filtering = ui::TextureFiltering::parse(*word)) app->scenes.view.filtering = *filtering;
  // A node of the scene opened above, by its manifest index.
  if (auto select = env_text("VANTOLIN_SELECT"); select && app->scenes.scene)
    if (auto index = parse_number(*select);
        index && *index >= 0 && *index == std::floor(*index) &&
        *index < static_cast<double>(app->scenes.scene->bundle.document.manifest.nodes.size()))
      app->scenes.selected_node = static_cast<std::size_t>(*index);
  app->about_open = env_flag("VANTOLIN_ABOUT");
  apply_viewer_env(app->models.viewer);
  apply_viewer_env(app->animations.viewer);
  if (auto text = env_text("VANTOLIN_ANIMATION"))
    if (auto index = parse_index(*text)) ui::apply_start_animation(app->animations, *index);
  if (auto text = env_text("VANTOLIN_ANIM_DECIMATE"))
    if (auto rot_deg = parse_number(*text)) ui::apply_start_anim_decimate(app->animations, *rot_deg);
  app->animations.show_joints = env_flag("VANTOLIN_BONES");
  app->animations.seamless = env_flag("VANTOLIN_SEAMLESS");
  if (env_flag("VANTOLIN_ON_MODEL"))
    apply_on_model_images(*app, env_text("VANTOLIN_IMAGE"), env_text("VANTOLIN_PROFILE"));
  if (auto text = env_text("VANTOLIN_DECIMATE"))
    if (auto ratio = parse_number(*text)) ui::decimate_all_models(app->models, *ratio);

  // From here the three local pointers are empty; everything goes through the shell.
  auto shell = std::make_unique<Shell>(std::move(mcp), std::move(host), std::move(app));
  if (start.err) shell->err = start.err;
  // Paths are read with `env_path`, which keeps bytes that are not UTF-8, since a Linux file name
  // may contain them. `env_text` would treat such a value as unset.
  if (auto shot = env_path("VANTOLIN_SCREENSHOT")) shell->screenshot_path = fs::path(*shot);
  // Text that is not a number leaves the time unset, and the screenshot is then taken without a
  // seek.
  if (auto text = env_text("VANTOLIN_TIME")) shell->time_seconds = parse_number(*text);
  shell->rig_name = env_text("VANTOLIN_RIG");
  if (auto commands = env_path("VANTOLIN_COMMANDS")) {
    // Checked on the raw bytes: `env_text` would report a malformed script as unset, and the run
    // would go on as an ordinary window that never closes by itself.
    if (!core::is_valid_utf8(*commands)) {
      // No script runs; an unattended run must end, and not as a success.
      *shell->err << "VANTOLIN_COMMANDS is not valid UTF-8; no script runs.\n";
      shell->err->flush();
      shell->end_at_start();
    } else {
      UnattendedScript script;
      script.commands = split_script_commands(*commands);
      script.refused_paths = std::move(refused_paths);
      if (auto out_dir = env_path("VANTOLIN_COMMANDS_OUT")) script.out_dir = *out_dir;
      shell->script = std::move(script);
    }
  }
  return shell;
}

}  // namespace vantolin::app
