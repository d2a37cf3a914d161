// The native window loop: runs one frame per wake-up, sleeps while nothing is asked of it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/result.h"
#include "vantolin-app/gl_window.h"

namespace vantolin::app {

// The window's own picture, delivered in a frame after it was asked for.
struct WindowPicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // top row first, premultiplied alpha
};

struct FrameInput {
  std::vector<std::string> dropped_paths;  // in drop order
  std::optional<WindowPicture> picture;
  // The user asked the window to close (its close button); it stays open unless a frame closes it.
  bool close_requested = false;
};

// What a frame may ask of the window.
class WindowControl {
 public:
  virtual ~WindowControl() = default;
  // Another frame within `seconds` (0: right away).
  virtual void request_repaint(double seconds = 0) = 0;
  // A picture of the next frame, delivered in a later frame's input.
  virtual void request_picture() = 0;
  // Closes the window after this frame.
  virtual void close() = 0;
  // The pointer shows a crosshair until the next frame is drawn (Dear ImGui has no such cursor).
  virtual void show_crosshair() {}
};

// Wakes the loop from any thread.
void wake_window_loop();
// Closes the window from any thread (a termination signal): the loop ends after its frame.
void close_window_loop();

class WindowApp {
 public:
  virtual ~WindowApp() = default;
  // Called between the ImGui frame's start and its rendering.
  virtual void update(const FrameInput& input, WindowControl& window) = 0;
  // Called between ImGui::Render and drawing its draw data: off-screen work the frame paints.
  virtual void prepare_paint() {}
  // Called once the frame's draw data has been rendered (or found equal to the last drawn).
  virtual void frame_rendered() {}
  // How many texture uploads the application has made so far, so that a frame whose draw data
  // equals the last drawn one can be left undrawn; none: unknown, every frame is drawn.
  virtual std::optional<std::uint64_t> texture_changes() const { return std::nullopt; }
  // The process's exit status once the window has closed: 0 when all went well.
  virtual int exit_code() const { return 0; }
};

// What the creator learns of the window it runs in.
struct LoopContext {
  std::string gl_renderer;
  std::string gl_version;
};

using AppCreator = std::function<std::unique_ptr<WindowApp>(const LoopContext&)>;

// Opens the window, calls `create` once and drives frames until the window closes; gives the
// application's exit status.
core::Result<int> run_window_loop(const WindowOptions& options, const AppCreator& create);

}  // namespace vantolin::app
