// A small program that hosts the MCP server with the application and its command table and plays the
// window's frame loop without a window, for end-to-end tests with outside clients.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "vantolin-app/desktop_host.h"
#include "vantolin-app/mcp/server.h"
#include "vantolin-ui/commands/queue.h"
#include "vantolin-ui/lib.h"

namespace {

using namespace vantolin;

volatile std::sig_atomic_t g_quit = 0;
void on_signal(int) { g_quit = 1; }

// The repaint request: wakes the frame loop, from any thread.
struct Wakeup {
  std::mutex mutex;
  std::condition_variable cv;
  bool requested = false;

  void request() {
    {
      std::lock_guard lock(mutex);
      requested = true;
    }
    cv.notify_one();
  }
  void wait(std::chrono::milliseconds at_most) {
    std::unique_lock lock(mutex);
    cv.wait_for(lock, at_most, [this] { return requested; });
    requested = false;
  }
};

}  // namespace

int main(int argc, char** argv) {
  std::string address_text = "127.0.0.1:8765";
  bool enable = false;
  int lifetime_seconds = 120;
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    if (word == "--mcp") {
      enable = true;
    } else if (word == "--address" && i + 1 < argc) {
      address_text = argv[++i];
    } else if (word == "--lifetime" && i + 1 < argc) {
      lifetime_seconds = std::atoi(argv[++i]);
    }
  }
  auto address = app::parse_socket_address(address_text);
  if (!address) {
    std::fprintf(stderr, "not a socket address: %s\n", address_text.c_str());
    return 2;
  }
  std::signal(SIGTERM, on_signal);
  std::signal(SIGINT, on_signal);

  const auto started = std::chrono::steady_clock::now();
  auto seconds = [started] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(); };
  Wakeup wakeup;
  ui::App application{ui::AppStart{.spawn_workers = true,
                                   .clock = [seconds] { return seconds() * 1000.0; },
                                   .repaint = [&wakeup] { wakeup.request(); }}};
  app::McpServer server(application.console.commands, *address, [&wakeup] { wakeup.request(); });
  // Profiles are looked for in a folder of the harness's own, never the person's.
  app::DesktopHostOptions options;
  options.places = app::ProfilesPlaces{std::filesystem::temp_directory_path() / "vantolin-mcp-harness", {}, {}, {}};
  app::DesktopHost host(std::move(options));
  host.set_mcp(&server);
  if (enable) host.mcp()->set_enabled(true, application.log);
  std::printf("ready\n");
  std::fflush(stdout);

  const auto end = started + std::chrono::seconds(lifetime_seconds);
  while (!g_quit && std::chrono::steady_clock::now() < end) {
    // One frame, in the shell's order as far as the server is concerned.
    for (app::ToolCall& call : app::drain_tool_calls(server)) {
      const std::uint64_t id = ui::queue_command_json(application, host, call.name, call.arguments);
      server.add_pending(id, std::move(call.reply));
    }
    ui::update_app_state(application, host, ui::FrameInput{seconds(), std::nullopt});
    app::deliver_tool_results(server, ui::take_finished_commands(application));
    const double next_ms = application.next_frame_ms.value_or(500.0);
    wakeup.wait(std::chrono::milliseconds(static_cast<long>(std::clamp(next_ms, 1.0, 500.0))));
  }
  return 0;
}
