// The records of the command registry and of one call through the command queue.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "vantolin-core/common/settings/number_field.h"

namespace vantolin::ui {

struct App;
class Host;

// The arguments of one call: names to JSON values, keys in ascending byte order.
using CommandArgs = nlohmann::json;

// What values an argument takes.
struct ArgKind {
  enum class Type { String, Number, Boolean, Choices };
  Type type = Type::String;
  std::vector<std::string> choices;  // the words of Choices, in table order

  static ArgKind string() { return {Type::String, {}}; }
  static ArgKind number() { return {Type::Number, {}}; }
  static ArgKind boolean() { return {Type::Boolean, {}}; }
  static ArgKind one_of(std::vector<std::string> words) { return {Type::Choices, std::move(words)}; }
};

// "string", "number", "boolean" or "enum".
std::string_view kind_word(const ArgKind& kind);

struct ArgSpec {
  std::string description;
  ArgKind kind;
  std::string name;
  bool required = false;
  bool rest = false;  // on a command line, takes the positional words left (up to a quoted one when a target follows)
};

// The PNG image of an output.
struct CommandImage {
  std::vector<std::uint8_t> png;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

struct CommandOutput {
  std::string text;
  std::optional<CommandImage> image;
  std::optional<std::string> file_name;  // "capture.png" where absent
  bool ok = true;
};

struct CommandOutcome;

// The deferred remainder of a command: an owned callable with its own progress,
// polled by the queue until it answers Done or Failed.
class Continuation {
 public:
  Continuation() = default;
  template <class F>
  requires(!std::is_same_v<std::decay_t<F>, Continuation> && std::is_invocable_v<F&, App&, Host&>) Continuation(F f)
      : impl_(std::make_unique<Model<F>>(std::move(f))) {}

  CommandOutcome operator()(App& app, Host& host);
  explicit operator bool() const { return impl_ != nullptr; }

 private:
  struct Concept {
    virtual ~Concept() = default;
    virtual CommandOutcome call(App& app, Host& host) = 0;
  };
  template <class F>
  struct Model final : Concept {
    explicit Model(F fn) : f(std::move(fn)) {}
    CommandOutcome call(App& app, Host& host) override;
    F f;
  };
  std::unique_ptr<Concept> impl_;
};

// What a handler or a continuation answers. A handler never answers Pending,
// a continuation never Deferred.
struct CommandOutcome {
  struct Done {
    CommandOutput output;
  };
  struct Failed {
    std::string message;
  };
  struct Deferred {
    Continuation continuation;
  };
  struct Pending {};
  std::variant<Done, Failed, Deferred, Pending> value;
};

template <class F>
CommandOutcome Continuation::Model<F>::call(App& app, Host& host) {
  return f(app, host);
}

CommandOutcome done(CommandOutput output);
CommandOutcome done(std::string text);
CommandOutcome failed(std::string message);
CommandOutcome deferred(Continuation continuation);
CommandOutcome pending();

// A function or a family's closure over its workspace's state.
using CommandHandler = std::function<CommandOutcome(App& app, Host& host, const CommandArgs& args)>;

struct CommandSpec {
  std::string description;
  std::vector<ArgSpec> args;
  std::string name;
  CommandHandler handler = nullptr;
  bool console_only = false;  // left out of the MCP tool list
};

// One entry of the command queue.
struct QueuedCommand {
  struct Ready {
    CommandArgs args;
  };
  struct Deferred {
    Continuation continuation;
  };
  struct Done {
    CommandOutput output;
  };
  std::variant<Ready, Deferred, Done> state;
  std::uint64_t id = 0;
  std::optional<std::string> name;
  CommandHandler handler = nullptr;
  bool log_output = false;  // a console line: output to the log, images offered for saving
  bool awaited = false;     // a caller keeps the id and waits for the result
};

struct CommandResult {
  std::uint64_t id = 0;
  CommandOutput output;
};

// Builders of argument specs.
ArgSpec choice_arg(std::string name, const std::vector<std::string_view>& words, std::string description);
ArgSpec format_choice_arg(std::vector<std::string> words, std::string description);
std::vector<std::string> output_format_choices();
nlohmann::json string_list_json(std::vector<std::string> words);

// Accessors for handlers; each gives none for an absent key or a value of another kind.
std::optional<bool> arg_bool(const CommandArgs& args, std::string_view key);
std::optional<std::string_view> arg_str(const CommandArgs& args, std::string_view key);
std::optional<double> frame_arg(const CommandArgs& args);
// A number of any JSON form; NaN counts as absent, so it never reaches a clamp or a cast.
std::optional<double> arg_number_unless_nan(const CommandArgs& args, std::string_view key);
// That number clamped to lo..hi; the integer form truncated toward zero after the clamp.
std::optional<double> arg_clamped(const CommandArgs& args, std::string_view key, double lo, double hi);
std::optional<std::uint32_t> arg_clamped_u32(const CommandArgs& args, std::string_view key, std::uint32_t lo,
                                             std::uint32_t hi);
// The same for a described number: its argument's name and the range a command clamps to.
std::optional<double> arg_clamped(const CommandArgs& args, const core::NumberField& field);
std::optional<std::uint32_t> arg_clamped_u32(const CommandArgs& args, const core::NumberField& field);

}  // namespace vantolin::ui
