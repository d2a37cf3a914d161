// Start-up: opens the window and runs the frame loop.
#include <GLFW/glfw3.h>
#include <imgui.h>

#include <cstdio>

#include "vantolin-app/gl_window.h"

int main() {
  auto window = vantolin::app::GlWindow::open({.title = "Vantolin 3.10.0"});
  if (!window) {
    std::fprintf(stderr, "%s\n", window.error().c_str());
    return 1;
  }
  while (!window->should_close()) {
    glfwWaitEventsTimeout(0.5);
    window->begin_frame();
    ImGui::ShowMetricsWindow();
    window->end_frame(0.09f, 0.09f, 0.10f);
    window->swap();
  }
  return 0;
}
