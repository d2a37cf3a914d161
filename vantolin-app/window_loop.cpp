// The native window loop: runs one frame per wake-up, sleeps while nothing is asked of it.
#include "vantolin-app/window_loop.h"

#include <glad/gl.h>
#include <imgui.h>
// GLFW after the loader, so it does not pull in the system GL header.
#include <GLFW/glfw3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>

#include "vantolin-app/drawn_frames.h"
#include "vantolin-ui/input/frame_pacing.h"

namespace vantolin::app {

namespace {

// Whether GLFW is up and a loop may be woken. The check and the post happen under the mutex,
// and the loop clears the flag under it before GLFW is terminated, so no post comes after.
std::mutex g_wake_mutex;
bool g_loop_running = false;
std::atomic<bool> g_close_asked{false};

void set_loop_running(bool running) {
  std::lock_guard lock(g_wake_mutex);
  g_loop_running = running;
}

class Control final : public WindowControl {
 public:
  void request_repaint(double seconds) override {
    seconds = std::max(0.0, seconds);
    if (!next_within || seconds < *next_within) next_within = seconds;
  }
  void request_picture() override { picture_asked = true; }
  void close() override { closing = true; }
  void show_crosshair() override { crosshair = true; }

  std::optional<double> next_within;
  bool picture_asked = false;
  bool closing = false;
  bool crosshair = false;
};

struct DropState {
  std::vector<std::string> paths;
};

DropState* g_drops = nullptr;
// The window's pixels were lost (exposed, restored): the next frame is drawn whatever it holds.
bool g_damaged = false;

void on_refresh(GLFWwindow*) { g_damaged = true; }

// The user's close is a request the application answers: it may ask first, or decline.
bool g_close_requested = false;

void on_close_request(GLFWwindow* window) {
  glfwSetWindowShouldClose(window, GLFW_FALSE);
  g_close_requested = true;
}

void on_drop(GLFWwindow*, int count, const char** paths) {
  if (!g_drops) return;
  for (int i = 0; i < count; ++i)
    if (paths[i]) g_drops->paths.emplace_back(paths[i]);
}

}  // namespace

void wake_window_loop() {
  std::lock_guard lock(g_wake_mutex);
  if (g_loop_running) glfwPostEmptyEvent();
}

void close_window_loop() {
  g_close_asked = true;
  wake_window_loop();
}

core::Result<int> run_window_loop(const WindowOptions& options, const AppCreator& create) {
  auto window = GlWindow::open(options);
  if (!window) return core::fail(window.error());

  LoopContext context;
  if (const auto* renderer = glGetString(GL_RENDERER)) context.gl_renderer = reinterpret_cast<const char*>(renderer);
  if (const auto* version = glGetString(GL_VERSION)) context.gl_version = reinterpret_cast<const char*>(version);

  DropState drops;
  g_drops = &drops;
  glfwSetDropCallback(window->handle(), on_drop);
  glfwSetWindowRefreshCallback(window->handle(), on_refresh);
  glfwSetWindowCloseCallback(window->handle(), on_close_request);
  set_loop_running(true);

  std::unique_ptr<WindowApp> app = create(context);
  // Frames run without waiting until Dear ImGui has settled the last input.
  ui::FramePacer pacer;
  DrawnFrames drawn_frames;
  ProgressFrames progress_frames;
  std::uint64_t input_seen = window->input_events();
  std::optional<double> next_within;
  std::optional<WindowPicture> picture;
  bool closing = false;
  while (!closing && !g_close_asked.load() && !window->should_close()) {
    if (!pacer.may_wait() || (next_within && *next_within <= 0.0)) {
      glfwPollEvents();
      pacer.polled();
    } else {
      if (next_within) glfwWaitEventsTimeout(*next_within);
      else glfwWaitEvents();
      pacer.woken();
    }

    FrameInput input;
    input.dropped_paths = std::exchange(drops.paths, {});
    input.picture = std::exchange(picture, std::nullopt);
    input.close_requested = std::exchange(g_close_requested, false);

    Control control;
    window->begin_frame();
    app->update(input, control);
    const bool forced = control.picture_asked || std::exchange(g_damaged, false);
    const std::uint64_t input_events = window->input_events();
    const bool had_input = input_events != input_seen;
    input_seen = input_events;
    const double now_ms = glfwGetTime() * 1000.0;
    bool deferred = false;
    const bool drew = window->end_frame_if(
        0.0f, 0.0f, 0.0f, [&app] { app->prepare_paint(); },
        [&](int width, int height) {
          const std::optional<std::uint64_t> textures = app->texture_changes();
          return !textures || drawn_frames.must_draw(*ImGui::GetDrawData(), width, height, *textures, forced);
        },
        [&] {
          deferred = progress_frames.defer(now_ms, app->progress_frame_ms(), had_input, forced,
                                           paints_through_callback(*ImGui::GetDrawData()));
          return deferred;
        });
    if (deferred) {
      if (const auto due = progress_frames.due_in_seconds(now_ms)) control.request_repaint(*due);
    } else {
      progress_frames.shown(now_ms, drew);
    }
    pacer.drawn(ui::imgui_work_pending());
    app->frame_rendered();
    if (control.picture_asked) {
      WindowPicture shot;
      std::string pixels = window->read_pixels_rgba(&shot.width, &shot.height);
      shot.rgba.assign(pixels.begin(), pixels.end());
      picture = std::move(shot);
      control.request_repaint(0);  // delivered in the next frame's input
    }
    if (drew) window->swap();
    window->set_crosshair(control.crosshair);
    next_within = control.next_within;
    closing = control.closing || g_close_asked.load();
  }
  set_loop_running(false);
  const int exit_code = app->exit_code();
  // The application goes before the window and its GL context.
  app.reset();
  g_drops = nullptr;
  return exit_code;
}

}  // namespace vantolin::app
