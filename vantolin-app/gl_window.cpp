// The native window: GLFW with an OpenGL 3.3 core context and Dear ImGui on top.
#include "vantolin-app/gl_window.h"

#include <glad/gl.h>
// GLFW after the loader, so it does not pull in the system GL header.
#include <GLFW/glfw3.h>
#include <imgui.h>
#include <imgui_impl_glfw.h>
#include <imgui_impl_opengl3.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "vantolin-app/gl_driver_pin.h"
#include "vantolin-app/start_settings.h"
#include "vantolin-ui/input/pointer_events.h"
#include "vantolin-ui/widgets/fonts.h"

namespace vantolin::app {

namespace {
std::string glfw_error_text() {
  const char* description = nullptr;
  glfwGetError(&description);
  return description ? description : "unknown error";
}
// The primary display's work area (the screen less panels and docks), else its whole mode.
std::optional<WindowExtent> display_work_area() {
  GLFWmonitor* monitor = glfwGetPrimaryMonitor();
  if (!monitor) return std::nullopt;
  int x = 0, y = 0, width = 0, height = 0;
  glfwGetMonitorWorkarea(monitor, &x, &y, &width, &height);
  if (width > 0 && height > 0) return WindowExtent{width, height};
  if (const GLFWvidmode* mode = glfwGetVideoMode(monitor)) return WindowExtent{mode->width, mode->height};
  return std::nullopt;
}

ui::PointerEvent pointer_event(GLFWwindow* window, ui::PointerEventKind kind) {
  ui::PointerEvent event;
  event.kind = kind;
  double x = 0, y = 0;
  glfwGetCursorPos(window, &x, &y);
  event.pos = {float(x), float(y)};
  const auto held = [window](int a, int b) {
    return glfwGetKey(window, a) == GLFW_PRESS || glfwGetKey(window, b) == GLFW_PRESS;
  };
  event.shift = held(GLFW_KEY_LEFT_SHIFT, GLFW_KEY_RIGHT_SHIFT);
  event.ctrl = held(GLFW_KEY_LEFT_CONTROL, GLFW_KEY_RIGHT_CONTROL) || held(GLFW_KEY_LEFT_SUPER, GLFW_KEY_RIGHT_SUPER);
  event.alt = held(GLFW_KEY_LEFT_ALT, GLFW_KEY_RIGHT_ALT);
  return event;
}

// Every input event the window has had, so the loop can tell a frame that answers input.
std::uint64_t g_input_events = 0;

// The frame's pointer events in order, for views that need more than the state at the frame's end.
// Set before the toolkit's backend installs its own, which calls these first.
void record_pointer_events(GLFWwindow* window) {
  ui::start_recording_pointer_events();
  glfwSetCursorPosCallback(window, [](GLFWwindow* w, double x, double y) {
    ++g_input_events;
    ui::PointerEvent event = pointer_event(w, ui::PointerEventKind::Moved);
    event.pos = {float(x), float(y)};
    ui::record_pointer_event(event);
  });
  glfwSetMouseButtonCallback(window, [](GLFWwindow* w, int button, int action, int mods) {
    ++g_input_events;
    if (button > 2 || (action != GLFW_PRESS && action != GLFW_RELEASE)) return;
    ui::PointerEvent event = pointer_event(w, ui::PointerEventKind::Button);
    event.button = button;  // GLFW's left, right and middle are the toolkit's 0, 1 and 2
    event.pressed = action == GLFW_PRESS;
    event.shift = (mods & GLFW_MOD_SHIFT) != 0;
    event.ctrl = (mods & (GLFW_MOD_CONTROL | GLFW_MOD_SUPER)) != 0;
    event.alt = (mods & GLFW_MOD_ALT) != 0;
    ui::record_pointer_event(event);
  });
  glfwSetCursorEnterCallback(window, [](GLFWwindow* w, int entered) {
    ++g_input_events;
    if (!entered) ui::record_pointer_event(pointer_event(w, ui::PointerEventKind::Gone));
  });
}

// The input the toolkit's backend takes by callbacks of its own, counted; it calls these first.
void count_other_input(GLFWwindow* window) {
  glfwSetKeyCallback(window, [](GLFWwindow*, int, int, int, int) { ++g_input_events; });
  glfwSetCharCallback(window, [](GLFWwindow*, unsigned) { ++g_input_events; });
  glfwSetScrollCallback(window, [](GLFWwindow*, double, double) { ++g_input_events; });
  glfwSetWindowFocusCallback(window, [](GLFWwindow*, int) { ++g_input_events; });
  glfwSetFramebufferSizeCallback(window, [](GLFWwindow*, int, int) { ++g_input_events; });
}

// A display that takes the connection but never answers holds the window system's calls for ever,
// with nothing to show for it. Past the limit the program says so and ends with status 1 from this
// thread: the one opening the window is stuck inside the window system, and nothing is open yet.
class DisplayDeadline {
 public:
  explicit DisplayDeadline(std::chrono::seconds limit)
      : watch_([this, limit] {
          std::unique_lock lock(mutex_);
          if (opened_.wait_for(lock, limit, [this] { return done_; })) return;
          const char* display = std::getenv("DISPLAY");
          std::fprintf(stderr,
                       "Error: Could not open the window: the display \"%s\" did not answer within %d seconds.\n",
                       display ? display : "", static_cast<int>(limit.count()));
          std::fflush(stderr);
          std::_Exit(1);
        }) {}
  DisplayDeadline(const DisplayDeadline&) = delete;
  DisplayDeadline& operator=(const DisplayDeadline&) = delete;
  ~DisplayDeadline() {
    {
      const std::lock_guard lock(mutex_);
      done_ = true;
    }
    opened_.notify_one();
    watch_.join();
  }

 private:
  std::mutex mutex_;
  std::condition_variable opened_;
  bool done_ = false;
  std::thread watch_;
};

// A start takes well under a second; this leaves room for a heavily loaded machine.
constexpr std::chrono::seconds kDisplayWait{20};

}  // namespace

core::Result<GlWindow> GlWindow::open(const WindowOptions& options) {
  const DisplayDeadline deadline(kDisplayWait);
  if (!glfwInit()) return core::fail("Could not start the window system: " + glfw_error_text());
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
  glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
  glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
  glfwWindowHint(GLFW_VISIBLE, options.visible ? GLFW_TRUE : GLFW_FALSE);
  glfwWindowHintString(GLFW_X11_CLASS_NAME, "vantolin");
  glfwWindowHintString(GLFW_X11_INSTANCE_NAME, "vantolin");
  // A window larger than the display makes the window system abort; it is brought on screen first.
  const WindowExtent size = fit_window_to_display({options.width, options.height}, display_work_area());
  GLFWwindow* window = glfwCreateWindow(size.width, size.height, options.title.c_str(), nullptr, nullptr);
  if (!window) {
    std::string why = glfw_error_text();
    glfwTerminate();
    return core::fail("Could not open an OpenGL 3.3 window: " + why);
  }
  const WindowExtent least = least_window_size(size);
  glfwSetWindowSizeLimits(window, least.width, least.height, GLFW_DONT_CARE, GLFW_DONT_CARE);
  if (!options.icon.empty() && options.icon_size > 0) {
    GLFWimage image{options.icon_size, options.icon_size, const_cast<unsigned char*>(options.icon.data())};
    glfwSetWindowIcon(window, 1, &image);
  }
  glfwMakeContextCurrent(window);
  if (!gladLoadGL(glfwGetProcAddress)) {
    glfwDestroyWindow(window);
    glfwTerminate();
    return core::fail("Could not load the OpenGL 3.3 functions.");
  }
  keep_gl_driver_loaded();
  glfwSwapInterval(1);
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGui::GetIO().IniFilename = nullptr;  // no ini file: layout is not persisted
  // DejaVu, read at run time; a missing face falls back to Dear ImGui's own font.
  ui::add_app_fonts(*ImGui::GetIO().Fonts);
  record_pointer_events(window);
  count_other_input(window);
  ImGui_ImplGlfw_InitForOpenGL(window, true);
  ImGui_ImplOpenGL3_Init("#version 330 core");
  return GlWindow(window);
}

GlWindow::GlWindow(GlWindow&& other) noexcept
    : window_(other.window_), crosshair_cursor_(other.crosshair_cursor_), crosshair_(other.crosshair_) {
  other.window_ = nullptr;
  other.crosshair_cursor_ = nullptr;
}

GlWindow::~GlWindow() {
  if (!window_) return;
  ImGui_ImplOpenGL3_Shutdown();
  ImGui_ImplGlfw_Shutdown();
  ImGui::DestroyContext();
  if (crosshair_cursor_) glfwDestroyCursor(crosshair_cursor_);
  glfwDestroyWindow(window_);
  glfwTerminate();
}

std::uint64_t GlWindow::input_events() const { return g_input_events; }

bool GlWindow::should_close() const { return glfwWindowShouldClose(window_); }

void GlWindow::begin_frame() {
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplGlfw_NewFrame();
  // After the backend has set Dear ImGui's cursor for the frame.
  if (crosshair_) {
    if (!crosshair_cursor_) crosshair_cursor_ = glfwCreateStandardCursor(GLFW_CROSSHAIR_CURSOR);
    if (crosshair_cursor_) glfwSetCursor(window_, crosshair_cursor_);
  }
  ImGui::NewFrame();
}

void GlWindow::end_frame(float r, float g, float b, const std::function<void()>& prepare) {
  end_frame_if(r, g, b, prepare, {});
}

bool GlWindow::end_frame_if(float r, float g, float b, const std::function<void()>& prepare,
                            const std::function<bool(int, int)>& draw, const std::function<bool()>& later) {
  ImGui::Render();
  ui::clear_pointer_events();
  if (later && later()) return false;
  if (prepare) prepare();
  int w = 0, h = 0;
  glfwGetFramebufferSize(window_, &w, &h);
  if (draw && !draw(w, h)) return false;
  glViewport(0, 0, w, h);
  glClearColor(r, g, b, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
  return true;
}

void GlWindow::swap() { glfwSwapBuffers(window_); }

std::string GlWindow::read_pixels_rgba(int* width, int* height) const {
  int w = 0, h = 0;
  glfwGetFramebufferSize(window_, &w, &h);
  std::string rows(static_cast<size_t>(w) * h * 4, '\0');
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
  // GL's origin is bottom-left; callers want the top row first.
  std::string flipped(rows.size(), '\0');
  const size_t stride = static_cast<size_t>(w) * 4;
  for (int y = 0; y < h; ++y)
    flipped.replace(static_cast<size_t>(y) * stride, stride, rows, static_cast<size_t>(h - 1 - y) * stride, stride);
  *width = w;
  *height = h;
  return flipped;
}

}  // namespace vantolin::app
