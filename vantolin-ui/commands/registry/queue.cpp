// Queueing, checking and running commands, and collecting their results.
#include "vantolin-ui/commands/registry/queue.h"

#include <cassert>
#include <exception>
#include <string>
#include <utility>

#include "foundation/memory_budget.h"
#include "vantolin-ui/app/lib.h"
#include "vantolin-ui/commands/registry/parse.h"
#include "vantolin-ui/text/text.h"

namespace vantolin::ui {
namespace {

// Runs commands in the order they were queued and files their results. The entry points build an
// entry that is either Ready with checked arguments or already Done with a failure, and enqueue
// numbers it and runs the queue at once. run_command_queue takes the front entry to Done, through
// settle when there is a handler or continuation to call, and complete then logs it and stores the
// result for take_finished_commands. A continuation that is still pending ends the pass, and the
// entries behind it wait. Queue, running flag, id counter and results are shared through
// app.commands.
CommandOutput failure_output(std::string text) {
  CommandOutput output;
  output.text = std::move(text);
  output.ok = false;
  return output;
}

std::string joined_choices(const ArgKind& kind) {
  std::string out;
  for (std::size_t i = 0; i < kind.choices.size(); ++i) {
    if (i > 0) out += ", ";
    out += kind.choices[i];
  }
  return out;
}

// Nothing is converted here, unlike in parse_arg_value: the JSON string "5" does not fit a number
// argument, while integers and floats both do.
bool fits_kind(const ArgKind& kind, const nlohmann::json& value) {
  switch (kind.type) {
    case ArgKind::Type::String: return value.is_string();
    case ArgKind::Type::Number: return value.is_number();
    case ArgKind::Type::Boolean: return value.is_boolean();
    case ArgKind::Type::Choices:
      if (!value.is_string()) return false;
      for (const std::string& word : kind.choices) {
        if (word == value.get_ref<const std::string&>()) return true;
      }
      return false;
  }
  return false;
}

std::string expectation(const ArgKind& kind) {
  switch (kind.type) {
    case ArgKind::Type::String: return "a string";
    case ArgKind::Type::Number: return "a number";
    case ArgKind::Type::Boolean: return "a boolean";
    case ArgKind::Type::Choices: return "one of: " + joined_choices(kind);
  }
  return "a string";
}

// The declared arguments of a call, of their declared kinds; or the first fault.
core::Result<CommandArgs> checked_args(const CommandSpec& spec, const CommandArgs& given) {
  CommandArgs args = CommandArgs::object();
  // No arguments at all is none given: the required ones are still missing.
  if (!given.is_null() && !given.is_object()) {
    // The replace handler matters because dump() throws on invalid UTF-8 by default, and this text
    // is only meant for an error message.
    return core::fail("arguments must be an object (got " +
                      given.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + ")");
  }
  for (const auto& [key, value] : given.items()) {
    const ArgSpec* arg = nullptr;
    for (const ArgSpec& candidate : spec.args) {
      if (candidate.name == key) arg = &candidate;
    }
    // A null value counts as not given, so null for a required argument ends in the
    // missing-argument message below. Keys the command does not declare are left out of the
    // result.
    if (arg == nullptr || value.is_null()) continue;
    if (!fits_kind(arg->kind, value)) {
      return core::fail("\"" + key + "\" must be " + expectation(arg->kind) + " (got " +
                        value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + ")");
    }
    args[key] = value;
  }
  for (const ArgSpec& arg : spec.args) {
    if (arg.required && !args.contains(arg.name)) return core::fail("missing required argument \"" + arg.name + "\"");
  }
  return args;
}

// The id is read before the entry is moved away. On return the command may already have finished;
// when called from inside a handler, the nested run returns at once and the entry waits in the
// queue.
std::uint64_t enqueue(App& app, Host& host, QueuedCommand entry) {
  CommandQueue& commands = app.commands;
  entry.id = commands.next_command_id++;
  const std::uint64_t id = entry.id;
  commands.queue.push_back(std::move(entry));
  run_command_queue(app, host);
  return id;
}

// For entries with nothing to run. They still go through the queue, so their result comes after
// those of the commands ahead of them.
QueuedCommand finished_entry(CommandOutput output) {
  QueuedCommand entry;
  entry.state = QueuedCommand::Done{std::move(output)};
  return entry;
}

// Offers the image of a console command for saving; the shell's dialog routing writes it.
void start_capture_saving(DialogReplies& dialogs, Host& host, const CommandOutput& output) {
  // The image is stored under the request id before the dialog is shown, so the entry exists even
  // if a host answers during show_dialog.
  const std::uint64_t request_id = ++dialogs.next_request_id;
  dialogs.pending_captures[request_id] = output.image->png;
  record_request(dialogs.requests, request_id);
  dialog::SaveFile save;
  save.title = "Save capture";
  save.file_name = output.file_name.value_or("capture.png");
  save.filters = {FileFilter{"PNG image", {"png"}}};
  save.id = request_id;
  host.show_dialog(DialogRequest{std::move(save)});
}

void keep_result(CommandQueue& commands, CommandResult result, bool awaited) {
  commands.finished.push_back(FinishedCommand{std::move(result), awaited});
  // Results a caller waits for stay until collected; the cap drops only the others.
  auto it = commands.finished.begin();
  // Scans from the oldest result. If all the older ones are awaited, the new result is itself the
  // one dropped when it is not awaited; if it is awaited too, the list grows past the cap.
  while (commands.finished.size() > CommandQueue::kFinishedCap && it != commands.finished.end()) {
    if (it->awaited) ++it;
    else it = commands.finished.erase(it);
  }
}

void complete(App& app, Host& host, QueuedCommand& entry) {
  // The entry must be in the Done state, or std::get throws.
  CommandOutput& output = std::get<QueuedCommand::Done>(entry.state).output;
  if (entry.log_output) {
    if (!output.text.empty()) app.log.push(output.ok ? core::LogLevel::Info : core::LogLevel::Error, output.text);
    if (output.image) start_capture_saving(app.dialogs, host, output);
  }
  // Comes last because it moves the output away, which the log and the capture dialog still read
  // above.
  keep_result(app.commands, CommandResult{entry.id, std::move(output)}, entry.awaited);
}

std::string failure_text(const QueuedCommand& entry, const std::string& message) {
  return entry.name.value_or("") + ": " + message;
}

// Calls a handler or continuation; a stray exception becomes a failure rather than a crash.
template <class Call>
CommandOutcome guarded(Call&& call) {
  try {
    return call();
  } catch (const std::bad_alloc&) {
    // This handler has to stand before the std::exception one, which would also catch bad_alloc.
    std::string reason = core::out_of_memory_reason();
    // Makes the message open with a capital letter; front() needs a reason that is not empty.
    reason.front() = 'T';
    return failed(reason + ".");
  } catch (const std::exception& error) {
    return failed(error.what());
  } catch (...) {
    return failed("the command stopped with an unknown error");
  }
}

// Applies what the front entry answered; true when the pass must end here.
bool settle(QueuedCommand& entry, CommandOutcome outcome, bool from_handler) {
  if (auto* finished = std::get_if<CommandOutcome::Done>(&outcome.value)) {
    entry.state = QueuedCommand::Done{std::move(finished->output)};
    return false;
  }
  if (auto* fault = std::get_if<CommandOutcome::Failed>(&outcome.value)) {
    entry.state = QueuedCommand::Done{failure_output(failure_text(entry, fault->message))};
    return false;
  }
  if (auto* later = std::get_if<CommandOutcome::Deferred>(&outcome.value)) {
    // A continuation answering Deferred hands over to the new continuation.
    assert(from_handler && "a continuation never answers Deferred");
    // An entry without a continuation would have nothing to call on a later pass, so it finishes
    // as a failure here.
    if (!later->continuation) {
      entry.state =
          QueuedCommand::Done{failure_output(failure_text(entry, "the command deferred without a continuation"))};
      return false;
    }
    entry.state = QueuedCommand::Deferred{std::move(later->continuation)};
    // After a handler defers, this is false, so the same pass goes on to call the new
    // continuation.
    return !from_handler;
  }
  // Pending.
  if (from_handler) {
    assert(false && "a handler never answers Pending");
    entry.state =
        QueuedCommand::Done{failure_output(failure_text(entry, "the command answered Pending before it started"))};
    return false;
  }
  // The state is left as it is, so the next run calls the same continuation again.
  return true;
}

// Restores the running flag however the run ends.
struct RunGuard {
  explicit RunGuard(CommandQueue& c) : commands(c) { commands.running = true; }
  ~RunGuard() { commands.running = false; }
  CommandQueue& commands;
};

}  // namespace

std::uint64_t queue_command_json(App& app, Host& host, std::string_view name, const CommandArgs& args) {
  QueuedCommand entry;
  // Set before any check, so the failure of an unknown command or a bad argument is also held
  // until collected.
  entry.awaited = true;
  const CommandSpec* spec = find_command(app.commands.registry, name);
  if (spec == nullptr) {
    entry.state = QueuedCommand::Done{failure_output("Unknown command \"" + std::string(name) + "\".")};
    return enqueue(app, host, std::move(entry));
  }
  entry.name = spec->name;
  entry.handler = spec->handler;
  auto checked = checked_args(*spec, args);
  if (!checked) {
    entry.state = QueuedCommand::Done{failure_output(std::string(name) + ": " + checked.error())};
  } else {
    entry.state = QueuedCommand::Ready{std::move(*checked)};
  }
  return enqueue(app, host, std::move(entry));
}

std::uint64_t queue_refused_command(App& app, Host& host, std::string_view name, std::string_view message) {
  QueuedCommand entry = finished_entry(failure_output(std::string(name) + ": " + std::string(message)));
  entry.awaited = true;
  return enqueue(app, host, std::move(entry));
}

std::uint64_t submit_console_line(App& app, Host& host, std::string_view line) {
  const std::string_view trimmed = trim_unicode_space(line);
  if (trimmed.empty()) return enqueue(app, host, finished_entry(CommandOutput{}));

  // Logged before enqueue, which may run the command at once, so the echo stands above the
  // command's output.
  app.log.push(core::LogLevel::Info, "> " + std::string(trimmed));
  std::vector<CommandWord> words = split_command_words(trimmed);
  // The trimming and the splitting use separate white-space tests, so a line that is not empty
  // after trimming is not assumed to hold a word.
  const std::string word = words.empty() ? std::string() : words.front().text;
  QueuedCommand entry;
  entry.log_output = true;
  const CommandSpec* spec = find_command(app.commands.registry, word);
  if (spec == nullptr) {
    entry.state = QueuedCommand::Done{failure_output("Unknown command \"" + word + "\". Type \"help\" for a list.")};
    return enqueue(app, host, std::move(entry));
  }
  entry.name = spec->name;
  entry.handler = spec->handler;
  if (!words.empty()) words.erase(words.begin());
  auto parsed = parse_command_words(*spec, words);
  if (!parsed) {
    entry.state = QueuedCommand::Done{failure_output(word + ": " + parsed.error())};
  } else {
    entry.state = QueuedCommand::Ready{std::move(*parsed)};
  }
  return enqueue(app, host, std::move(entry));
}

void run_command_queue(App& app, Host& host) {
  CommandQueue& commands = app.commands;
  // A handler that queues a command lands it in the fresh queue; it runs on the next pass.
  if (commands.running) return;
  RunGuard guard(commands);
  // Handlers push into the emptied commands.queue while this loop works on `taken`, so the
  // reference to the front entry stays valid.
  std::deque<QueuedCommand> taken = std::exchange(commands.queue, {});

  while (!taken.empty()) {
    QueuedCommand& front = taken.front();
    bool pass_ends = false;
    if (auto* ready = std::get_if<QueuedCommand::Ready>(&front.state)) {
      CommandArgs args = std::move(ready->args);
      CommandOutcome outcome = front.handler == nullptr ? failed("a ready command has a definition")
                                                        : guarded([&] { return front.handler(app, host, args); });
      pass_ends = settle(front, std::move(outcome), true);
    }
    // Not an else branch: an entry whose handler has just deferred gets its first continuation
    // call here. An entry that arrived Done skips both blocks and goes straight to complete.
    if (!pass_ends) {
      if (auto* waiting = std::get_if<QueuedCommand::Deferred>(&front.state)) {
        CommandOutcome outcome = guarded([&] { return waiting->continuation(app, host); });
        pass_ends = settle(front, std::move(outcome), false);
      }
    }
    // The unfinished entry stays at the front of `taken` and so keeps its turn.
    if (pass_ends) break;
    complete(app, host, front);
    taken.pop_front();
  }

  // Leftovers go first, then what was queued during the pass. With 2 pending, 3 behind it and 4
  // queued meanwhile, the queue becomes 2, 3, 4.
  for (QueuedCommand& later : commands.queue) taken.push_back(std::move(later));
  commands.queue = std::move(taken);
}

std::vector<CommandResult> take_finished_commands(App& app) {
  std::vector<CommandResult> results;
  results.reserve(app.commands.finished.size());
  for (FinishedCommand& finished : app.commands.finished) results.push_back(std::move(finished.result));
  // The results were moved out above, so the emptied entries must go, or the next call would
  // return them again.
  app.commands.finished.clear();
  return results;
}

}  // namespace vantolin::ui
