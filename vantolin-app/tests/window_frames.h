// The window tests' application, and its frames run until a queued command has answered.
#pragma once

#include <GLFW/glfw3.h>
#include <unistd.h>

#include <imgui.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "vantolin-app/gl_textures.h"
#include "vantolin-app/gl_window.h"
#include "vantolin-codecs/codec_set.h"
#include "vantolin-ui/app/lib.h"
#include "vantolin-ui/commands/registry/queue.h"
#include "vantolin-ui/shell/workspaces.h"

namespace vantolin::app::testing {

// An application drawn in the window: the real codecs, the window's clock, textures through `port`.
inline std::unique_ptr<ui::App> window_app(const std::shared_ptr<GlTexturePort>& port) {
  ui::AppStart start;
  start.codecs = std::make_shared<const codecs::CodecSet>();
  start.clock = [] { return glfwGetTime() * 1000.0; };
  start.textures = port;
  return std::make_unique<ui::App>(ui::start_with_workspaces(std::move(start)), ImGui::GetCurrentContext());
}

struct FramesRun {
  std::vector<std::string> outputs;  // every finished command's text, in order
  bool answered = false;             // the awaited command finished
};

inline FramesRun run_frames_until_answered(GlWindow& window, ui::App& app, ui::Host& host, GlTexturePort& port,
                                           std::uint64_t command, int max_frames = 2000) {
  FramesRun run;
  for (int frame = 0; frame < max_frames && !run.answered; ++frame) {
    glfwPollEvents();
    window.begin_frame();
    app.update(host);
    window.end_frame(0, 0, 0);
    port.frame_rendered();
    window.swap();
    for (const ui::CommandResult& r : ui::take_finished_commands(app)) {
      run.outputs.push_back(r.output.text);
      run.answered = run.answered || r.id == command;
    }
    if (!run.answered) usleep(2000);
  }
  return run;
}

}  // namespace vantolin::app::testing
