// Start-up: reads the window size, opens the window and runs the frame loop until it closes.
#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <thread>
#include <string>
#include <vector>

#include "foundation/version.h"
#include "vantolin-app/gl_textures.h"
#include "vantolin-app/icon.h"
#include "vantolin-app/shell.h"
#include "vantolin-app/start_settings.h"
#include "vantolin-app/view3d/gl_renderer.h"
#include "vantolin-app/window_loop.h"
#include "vantolin-core/image/io/png_reader.h"

namespace {

vantolin::core::Result<int> run(const std::vector<std::string>& args) {
  using namespace vantolin::app;
  (void)elapsed_ms();  // the process start instant is taken here
  const WindowSize size = parse_window_size(env_text("VANTOLIN_SIZE"));
  WindowOptions options;
  options.title = "Vantolin " VANTOLIN_VERSION;
  options.width = window_extent(size.width);
  options.height = window_extent(size.height);
  auto icon = vantolin::core::decode_png(std::span(kIconPng, kIconPngSize));
  if (!icon || icon->width != icon->height) {
    std::fprintf(stderr, "internal error: build/icon.png is a PNG\n");
    std::abort();
  }
  options.icon = std::move(icon->rgba);
  options.icon_size = static_cast<int>(icon->width);
  return run_window_loop(options, [&](const LoopContext& loop) -> std::unique_ptr<WindowApp> {
    // The GL context exists and is current here: the 3D renderer is built once, now.
    auto renderer = GlView3dRenderer::create();
    ShellStart start{.args = args, .loop = loop, .textures = std::make_shared<GlTexturePort>()};
    if (renderer) start.view3d = std::shared_ptr<GlView3dRenderer>(std::move(*renderer));
    else start.view3d_error = renderer.error();
    return create_shell(start);
  });
}

// A termination signal closes the window like the user would, so the program ends cleanly
// (the MCP server releases its port). The signals are taken by one thread of their own.
void close_on_termination_signals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);  // before any other thread exists
  std::thread([signals] {
    int which = 0;
    while (sigwait(&signals, &which) == 0) vantolin::app::close_window_loop();
  }).detach();
}

}  // namespace

int main(int argc, char** argv) {
  close_on_termination_signals();
  std::vector<std::string> args(argv + 1, argv + argc);
  auto result = run(args);
  if (!result) {
    std::fprintf(stderr, "Error: %s\n", result.error().c_str());
    return 1;
  }
  return *result;
}
