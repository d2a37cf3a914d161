// The program's window, application and desktop host for the whole-frame benchmarks.
#pragma once

#include <benchmark/benchmark.h>

#include <glad/gl.h>
#include <GLFW/glfw3.h>
#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "benchmarks/frame_times.h"
#include "vantolin-app/desktop_host.h"
#include "vantolin-app/gl_textures.h"
#include "vantolin-app/gl_window.h"
#include "vantolin-codecs/codec_set.h"
#include "vantolin-ui/app/lib.h"
#include "vantolin-ui/shell/workspaces.h"

namespace vantolin::bench {

// One per run; the window is opened once per process and kept.
class WindowRig {
 public:
  static std::optional<app::GlWindow>& window() {
    static std::optional<app::GlWindow> made;
    return made;
  }

  // Profiles live under `scratch`; `view3d` none: the 3D views draw nothing.
  explicit WindowRig(const std::filesystem::path& scratch, std::shared_ptr<ui::View3dPort> view3d = nullptr) {
    app::DesktopHostOptions options;
    options.places = app::ProfilesPlaces{.exe_dir = scratch};
    host_ = std::make_unique<app::DesktopHost>(std::move(options));
    ui::AppStart start;
    start.codecs = std::make_shared<const codecs::CodecSet>();
    const auto began = Clock::now();
    start.clock = [began] { return ms_since(began); };
    start.textures = std::make_shared<app::GlTexturePort>();
    start.view3d = std::move(view3d);
    app_ = std::make_unique<ui::App>(ui::start_with_workspaces(std::move(start)), ImGui::GetCurrentContext());
  }
  ~WindowRig() {
    app_.reset();  // its textures and meshes go while the context is current
  }
  WindowRig(const WindowRig&) = delete;
  WindowRig& operator=(const WindowRig&) = delete;

  ui::App& app() { return *app_; }
  ui::Host& host() { return *host_; }
  double update_ms = 0;
  double submit_ms = 0;

  // One whole frame, until the GPU is done with it; its time in milliseconds. `update_ms` is the
  // program's own work, `submit_ms` all before the wait for the GPU (the 3D views drawn included).
  double frame() {
    app::GlWindow& w = *window();
    const auto start = Clock::now();
    glfwPollEvents();
    w.begin_frame();
    app_->update(*host_);
    update_ms = ms_since(start);
    w.end_frame(0, 0, 0, [this] {
      if (app_->view3d)
        if (const ImDrawData* data = ImGui::GetDrawData()) app_->view3d->prepare(*data);
    });
    app_->textures->frame_rendered();
    submit_ms = ms_since(start);
    glFinish();
    w.swap();
    return ms_since(start);
  }

 private:
  std::unique_ptr<app::DesktopHost> host_;
  std::unique_ptr<ui::App> app_;
};

// Opens the 1280×800 window once; false (the run skipped) without a display.
inline bool open_window(benchmark::State& state) {
  auto& window = WindowRig::window();
  if (window) return true;
  if (std::getenv("DISPLAY") == nullptr) {
    state.SkipWithError("no display: run under scripts/with-xvfb.sh (make bench does)");
    return false;
  }
  app::WindowOptions options;
  options.width = 1280;
  options.height = 800;
  auto opened = app::GlWindow::open(options);
  if (!opened) {
    state.SkipWithError(opened.error().c_str());
    return false;
  }
  window.emplace(std::move(*opened));
  glfwSwapInterval(0);  // frames back to back, not at the display's pace
  return true;
}

}  // namespace vantolin::bench
