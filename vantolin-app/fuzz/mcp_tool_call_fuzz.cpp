// libFuzzer target: any bytes as the params of a tools/call, sent through the endpoint and, as the
// script sends a call, straight to the command queue; each call that reaches the queue is queued in
// a fresh App on a host that has no files, then run. Nothing crashes or hangs; a call the queue
// refuses finishes at once as a failure that names it; a call it takes holds only declared
// arguments, of their kinds, and written as a console line they parse back to the same arguments.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "foundation/fuzz_seeds.h"
#include "vantolin-app/fuzz/fuzz_endpoint.h"
#include "vantolin-app/fuzz/null_host.h"
#include "vantolin-app/mcp/endpoint.h"
#include "vantolin-ui/app/lib.h"
#include "vantolin-ui/commands/registry/parse.h"
#include "vantolin-ui/commands/registry/queue.h"
#include "vantolin-ui/commands/shell/table.h"
#include "vantolin-ui/records/command_queue.h"
#include "vantolin-ui/shell/workspaces.h"

using namespace vantolin;
using app::fuzzing::NullHost;

namespace {

// One value as a console word that splits back to itself; none when no quoting can carry it.
std::optional<std::string> console_word(const nlohmann::json& value) {
  if (value.is_boolean()) return value.get<bool>() ? "true" : "false";
  if (value.is_number()) {
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", value.get<double>());
    return std::string(text);
  }
  if (!value.is_string()) return std::nullopt;
  const std::string& text = value.get_ref<const std::string&>();
  if (ui::split_command_line(text) == std::vector<std::string>{text}) return text;
  if (text.find('"') == std::string::npos) return "\"" + text + "\"";
  if (text.find('\'') == std::string::npos) return "'" + text + "'";
  return std::nullopt;
}

// The queued arguments as "--name value" words, split and parsed by the console's own reading.
void check_parses_back(const ui::CommandSpec& spec, const ui::CommandArgs& args) {
  std::string line;
  for (const auto& [key, value] : args.items()) {
    const std::optional<std::string> word = console_word(value);
    if (!word) return;
    line += " --" + key + " " + *word;
  }
  const core::Result<ui::CommandArgs> parsed = ui::parse_command_args(spec, ui::split_command_line(line));
  if (!parsed) {
    std::fprintf(stderr, "%s %s as \"%s\" does not parse back: %s\n", spec.name.c_str(), args.dump().c_str(),
                 line.c_str(), parsed.error().c_str());
    std::abort();
  }
  for (const auto& [key, value] : args.items()) {
    const nlohmann::json& back = parsed->at(key);
    if (value.is_number() ? !back.is_number() || back.get<double>() != value.get<double>() : back != value)
      std::abort();
  }
  if (parsed->size() != args.size()) std::abort();
}

// A front entry that never finishes holds the queue, so what a call queues can be looked at
// before it runs.
void hold_queue(ui::App& app) {
  ui::QueuedCommand hold;
  hold.state = ui::QueuedCommand::Deferred{ui::Continuation([](ui::App&, ui::Host&) { return ui::pending(); })};
  app.commands.queue.push_back(std::move(hold));
}

void queue_and_check(std::string_view name, const ui::CommandArgs& args) {
  ui::App app(ui::start_with_workspaces(ui::AppStart{.spawn_workers = false}));
  NullHost host;
  hold_queue(app);
  const std::uint64_t id = ui::queue_command_json(app, host, name, args);
  if (app.commands.queue.size() != 2 || app.commands.queue.back().id != id) std::abort();
  const ui::QueuedCommand& queued = app.commands.queue.back();
  const ui::CommandSpec* spec = ui::find_command(app.commands.registry, name);
  if (const auto* done = std::get_if<ui::QueuedCommand::Done>(&queued.state)) {
    const bool names_it = done->output.text.starts_with(std::string(name) + ": ") ||
                          done->output.text.starts_with("Unknown command \"" + std::string(name) + "\"");
    if (done->output.ok || !names_it) std::abort();
  } else if (const auto* ready = std::get_if<ui::QueuedCommand::Ready>(&queued.state)) {
    if (spec == nullptr || !ready->args.is_object()) std::abort();
    for (const auto& item : ready->args.items()) {
      const auto declared = std::find_if(spec->args.begin(), spec->args.end(),
                                         [&](const ui::ArgSpec& arg) { return arg.name == item.key(); });
      if (declared == spec->args.end() || item.value().is_null()) std::abort();
    }
    check_parses_back(*spec, ready->args);
  } else {
    std::abort();
  }
  // Let go, it runs as the window would run it, a few frames at most.
  app.commands.queue.pop_front();
  ui::run_command_queue(app, host);
  for (int frame = 1; frame <= 8; ++frame) {
    ui::update_app_state(app, host, ui::FrameInput{.now = frame * 0.5});
    bool finished = false;
    for (const ui::CommandResult& result : ui::take_finished_commands(app)) finished = finished || result.id == id;
    if (finished) break;
  }
}

std::string call_body(std::string_view params) {
  return R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":)" + std::string(params) + "}";
}

// A value of the argument's kind, as a client would send it.
nlohmann::json sample_value(const ui::ArgSpec& arg) {
  switch (arg.kind.type) {
    case ui::ArgKind::Type::String: return "/in/a.png";
    case ui::ArgKind::Type::Number: return 2;
    case ui::ArgKind::Type::Boolean: return true;
    case ui::ArgKind::Type::Choices: return arg.kind.choices.empty() ? "" : arg.kind.choices.front();
  }
  return nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  // Every tool once with each of its arguments, then calls a client may get wrong.
  std::vector<std::string> seeds;
  for (const ui::CommandSpec& spec : ui::build_command_table(ui::builtin_workspaces())) {
    if (spec.console_only) continue;
    std::string tool = spec.name;
    std::replace(tool.begin(), tool.end(), '.', '_');
    nlohmann::json arguments = nlohmann::json::object();
    for (const ui::ArgSpec& arg : spec.args) arguments[arg.name] = sample_value(arg);
    seeds.push_back(nlohmann::json{{"name", tool}, {"arguments", arguments}}.dump());
  }
  for (const char* call :
       {R"({"name":"image_import","arguments":{"path":"/in/a.png"}})",
        R"({"name":"image.resize","arguments":{"width":256,"height":128.5,"mode":"lanczos"}})",
        R"({"name":"palette_set","arguments":{"size":16,"colors":"#ff0000 #00ff00"}})", R"({"name":"app.status"})",
        R"({"name":"app_workspace","arguments":{"name":"Models"}})",
        R"({"name":"batch_run","arguments":{"folder":"/in","profile":"Texture 256","out":"/out"}})",
        R"({"name":"view.zoom","arguments":{"zoom":1e308,"x":null}})",
        R"({"name":"mesh_simplify","arguments":{"ratio":-0.0,"extra":true}})",
        R"({"name":"export.save","arguments":"all"})", R"({"name":"profile_import","arguments":{"path":"p'\" q"}})",
        R"({"name":"no.such","arguments":{}})", R"({"name":7})"})
    seeds.emplace_back(call);
  core::write_fuzz_seeds(*argc, *argv, seeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static app::fuzzing::Endpoint endpoint;
  const std::string_view params(reinterpret_cast<const char*>(data), size);

  app::HttpRequest request;
  request.method = "POST";
  request.url = "/mcp";
  request.headers = {{"accept", "application/json, text/event-stream"}, {"content-type", "application/json"}};
  request.body = call_body(params);
  const app::HttpReply reply = app::answer_mcp_request(*endpoint.context, request);
  if (!reply.body || nlohmann::json::parse(*reply.body, nullptr, false).is_discarded()) std::abort();
  while (std::optional<app::ToolCall> call = endpoint.calls.receiver.try_receive().message)
    queue_and_check(call->name, call->arguments);

  // As a script hands a call over: any name, any arguments.
  const nlohmann::json value = nlohmann::json::parse(params, nullptr, false);
  if (value.is_object() && value.contains("name") && value["name"].is_string())
    queue_and_check(value["name"].get<std::string>(),
                    value.contains("arguments") ? value["arguments"] : nlohmann::json());
  return 0;
}
