// Frames of the real window, run until a queued command has answered; for the window tests.
#pragma once

#include <GLFW/glfw3.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "vantolin-app/gl_textures.h"
#include "vantolin-app/gl_window.h"
#include "vantolin-ui/commands/queue.h"
#include "vantolin-ui/lib.h"

namespace vantolin::app::testing {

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
