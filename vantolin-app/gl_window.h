// The native window: GLFW with an OpenGL 3.3 core context and Dear ImGui on top.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "foundation/result.h"

struct GLFWwindow;
struct GLFWcursor;

namespace vantolin::app {

struct WindowOptions {
  std::string title = "Vantolin";
  int width = 1440;
  int height = 900;
  bool visible = true;
  // RGBA, square, `icon_size` pixels a side; none when empty.
  std::vector<std::uint8_t> icon;
  int icon_size = 0;
};

// Owns the GLFW window, its GL context and the ImGui context; one at a time.
class GlWindow {
 public:
  static core::Result<GlWindow> open(const WindowOptions& options);

  GlWindow(GlWindow&& other) noexcept;
  GlWindow& operator=(GlWindow&&) = delete;
  GlWindow(const GlWindow&) = delete;
  ~GlWindow();

  GLFWwindow* handle() const { return window_; }
  bool should_close() const;
  // How many input events (keys, text, pointer, wheel, focus, size) the window has had so far.
  std::uint64_t input_events() const;

  // Starts an ImGui frame; end_frame renders it into the back buffer, running `prepare` after
  // ImGui::Render and before the draw data is drawn.
  void begin_frame();
  void end_frame(float r, float g, float b, const std::function<void()>& prepare = {});
  // The same, drawing only when `draw` (given the framebuffer's width and height) says so; true
  // when it drew. `later`, asked before `prepare`, may leave the frame undrawn for now. A frame
  // not drawn must not be swapped: the screen keeps the last one.
  bool end_frame_if(float r, float g, float b, const std::function<void()>& prepare,
                    const std::function<bool(int, int)>& draw, const std::function<bool()>& later = {});
  void swap();

  // From the next frame on, the pointer shows a crosshair instead of Dear ImGui's cursor.
  void set_crosshair(bool on) { crosshair_ = on; }

  // Reads the back buffer as RGBA rows, top row first.
  std::string read_pixels_rgba(int* width, int* height) const;

 private:
  explicit GlWindow(GLFWwindow* window) : window_(window) {}
  GLFWwindow* window_ = nullptr;
  GLFWcursor* crosshair_cursor_ = nullptr;
  bool crosshair_ = false;
};

}  // namespace vantolin::app
