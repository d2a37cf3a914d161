// A small program that hosts the MCP server with the command table and plays the window's frame loop,
// for end-to-end tests with outside clients until the whole program runs under a test display.
#include <csignal>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "vantolin-app/desktop_host.h"
#include "vantolin-app/mcp/server.h"
#include "vantolin-ui/commands/queue.h"
#include "vantolin-ui/commands/table.h"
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

ui::CommandOutcome status_command(ui::App& app, ui::Host&, const ui::CommandArgs&) {
  return ui::done("Vantolin 3.10.0 (test harness). Commands queued: " + std::to_string(app.console.queue.size()) +
                  ". Idle.");
}

// Settled once two polls in a row find nothing else queued.
ui::CommandOutcome wait_command(ui::App&, ui::Host&, const ui::CommandArgs&) {
  return ui::deferred([settled = 0](ui::App& app, ui::Host&) mutable -> ui::CommandOutcome {
    settled = app.console.queue.size() <= 1 ? settled + 1 : 0;
    if (settled >= 2) return ui::done("Idle.");
    return ui::pending();
  });
}

ui::CommandOutcome args_command(ui::App&, ui::Host&, const ui::CommandArgs& args) { return ui::done(args.dump()); }

ui::ArgSpec arg(std::string name, ui::ArgKind kind, bool required, std::string description) {
  ui::ArgSpec spec;
  spec.name = std::move(name);
  spec.kind = std::move(kind);
  spec.required = required;
  spec.description = std::move(description);
  return spec;
}

// The command table, with stand-ins for the application commands that are not in it yet.
std::vector<ui::CommandSpec> harness_table() {
  std::vector<ui::CommandSpec> table = ui::build_command_table();
  auto add = [&table](std::string name, std::string description, std::vector<ui::ArgSpec> args,
                      ui::CommandHandler handler) {
    for (const ui::CommandSpec& command : table) {
      if (command.name == name) return;
    }
    ui::CommandSpec spec;
    spec.name = std::move(name);
    spec.description = std::move(description);
    spec.args = std::move(args);
    spec.handler = handler;
    table.push_back(std::move(spec));
  };
  add("app.status", "Describe the application's state.", {}, status_command);
  add("app.wait", "Wait until every job has settled.", {}, wait_command);
  add("harness.args", "Answer the arguments it got.",
      {arg("width", ui::ArgKind::number(), true, "A width in pixels."),
       arg("label", ui::ArgKind::string(), false, "A label."),
       arg("mode", ui::ArgKind::one_of({"png", "tga"}), false, "An output format."),
       arg("sharp", ui::ArgKind::boolean(), false, "A switch.")},
      args_command);
  return table;
}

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

  std::vector<ui::CommandSpec> table = harness_table();
  ui::App application;
  application.console = ui::Console(table);
  Wakeup wakeup;
  app::McpServer server(table, *address, [&wakeup] { wakeup.request(); });
  app::DesktopHost host;
  host.set_mcp(&server);
  if (enable) host.mcp()->set_enabled(true, application.log);
  std::printf("ready\n");
  std::fflush(stdout);

  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(lifetime_seconds);
  while (!g_quit && std::chrono::steady_clock::now() < end) {
    // One frame, in the shell's order as far as the server is concerned.
    for (app::ToolCall& call : app::drain_tool_calls(server)) {
      const std::uint64_t id = ui::queue_command_json(application, host, call.name, call.arguments);
      server.add_pending(id, std::move(call.reply));
    }
    ui::run_command_queue(application, host);
    app::deliver_tool_results(server, ui::take_finished_commands(application));
    wakeup.wait(application.console.queue.empty() ? std::chrono::milliseconds(500) : std::chrono::milliseconds(30));
  }
  return 0;
}
