// The command records: kind words, outcomes, argument builders and accessors.
#include "vantolin-ui/records/records.h"

#include <algorithm>
#include <cmath>

namespace vantolin::ui {

std::string_view kind_word(const ArgKind& kind) {
  switch (kind.type) {
    case ArgKind::Type::String: return "string";
    case ArgKind::Type::Number: return "number";
    case ArgKind::Type::Boolean: return "boolean";
    case ArgKind::Type::Choices: return "enum";
  }
  // Reached only by a value outside the four enumerators. The switch has no default, so a compiler
  // that checks enum switches can point out a kind added without a word.
  return "string";
}

// Needs a callable: a default-constructed or moved-from continuation holds none, which its bool
// conversion tells.
CommandOutcome Continuation::operator()(App& app, Host& host) { return impl_->call(app, host); }

CommandOutcome done(CommandOutput output) { return {CommandOutcome::Done{std::move(output)}}; }
// Text-only success: there is no image or file name, and `ok` keeps its default of true.
CommandOutcome done(std::string text) {
  CommandOutput output;
  output.text = std::move(text);
  return done(std::move(output));
}
CommandOutcome failed(std::string message) { return {CommandOutcome::Failed{std::move(message)}}; }
CommandOutcome deferred(Continuation continuation) { return {CommandOutcome::Deferred{std::move(continuation)}}; }
CommandOutcome pending() { return {CommandOutcome::Pending{}}; }

ArgSpec choice_arg(std::string name, const std::vector<std::string_view>& words, std::string description) {
  std::vector<std::string> owned(words.begin(), words.end());
  // Filled by position in ArgSpec's field order, description first and name third, unlike this
  // function's parameters. Both are strings, so swapping them would still compile. The words are
  // copied, so the spec does not depend on the caller's views.
  return ArgSpec{std::move(description), ArgKind::one_of(std::move(owned)), std::move(name), false, false};
}

ArgSpec format_choice_arg(std::vector<std::string> words, std::string description) {
  return ArgSpec{std::move(description), ArgKind::one_of(std::move(words)), "format", false, false};
}

std::vector<std::string> output_format_choices() { return {"source", "png", "tga", "jpeg", "webp", "zorb"}; }

nlohmann::json string_list_json(std::vector<std::string> words) {
  // Starting from an array makes an empty list come out as [] rather than null.
  nlohmann::json list = nlohmann::json::array();
  for (auto& word : words) list.push_back(std::move(word));
  return list;
}

namespace {
// Returns a pointer into `args`, or null when the key is absent or the arguments are not an
// object. A key holding JSON null is found, and then fails the accessors' type tests.
const nlohmann::json* find_arg(const CommandArgs& args, std::string_view key) {
  if (!args.is_object()) return nullptr;
  auto it = args.find(std::string(key));
  return it == args.end() ? nullptr : &*it;
}
}  // namespace

std::optional<bool> arg_bool(const CommandArgs& args, std::string_view key) {
  const auto* value = find_arg(args, key);
  // No conversion takes place: 1 or "true" gives none.
  if (value == nullptr || !value->is_boolean()) return std::nullopt;
  return value->get<bool>();
}

std::optional<std::string_view> arg_str(const CommandArgs& args, std::string_view key) {
  const auto* value = find_arg(args, key);
  if (value == nullptr || !value->is_string()) return std::nullopt;
  // The view refers to the string inside `args`, so it must not outlive that value or be kept
  // across a change to it.
  return std::string_view(value->get_ref<const std::string&>());
}

std::optional<double> frame_arg(const CommandArgs& args) {
  const auto* value = find_arg(args, "frame");
  if (value == nullptr) return std::nullopt;
  // Unsigned comes first because is_number_integer is true for unsigned values too, and one of
  // 2^63 or more would not fit the signed read.
  if (value->is_number_unsigned()) return static_cast<double>(value->get<std::uint64_t>());
  if (value->is_number_integer()) return static_cast<double>(value->get<std::int64_t>());
  if (value->is_number_float()) return value->get<double>();
  return std::nullopt;
}

std::optional<double> arg_number_unless_nan(const CommandArgs& args, std::string_view key) {
  const auto* value = find_arg(args, key);
  if (value == nullptr || !value->is_number()) return std::nullopt;
  const double v = value->get<double>();
  // std::clamp would hand NaN back unchanged, as its comparisons are all false. Infinities pass
  // and end at a bound in arg_clamped.
  if (std::isnan(v)) return std::nullopt;
  return v;
}

// An absent or unusable value stays none rather than becoming `lo`, so the caller can apply its
// own default. Needs lo <= hi.
std::optional<double> arg_clamped(const CommandArgs& args, std::string_view key, double lo, double hi) {
  const std::optional<double> v = arg_number_unless_nan(args, key);
  if (!v) return std::nullopt;
  return std::clamp(*v, lo, hi);
}

std::optional<std::uint32_t> arg_clamped_u32(const CommandArgs& args, std::string_view key, std::uint32_t lo,
                                             std::uint32_t hi) {
  const std::optional<double> v = arg_clamped(args, key, double(lo), double(hi));
  if (!v) return std::nullopt;
  // A double holds every 32-bit bound exactly, so the clamped value fits the cast. With 1..4096,
  // 12.9 gives 12, 0.5 gives 1 and 1e12 gives 4096.
  return static_cast<std::uint32_t>(*v);
}

std::optional<double> arg_clamped(const CommandArgs& args, const core::NumberField& field) {
  return arg_clamped(args, field.argument_name(), field.minimum, field.maximum);
}

std::optional<std::uint32_t> arg_clamped_u32(const CommandArgs& args, const core::NumberField& field) {
  // The bounds become integers before the clamp, so a fractional bound loses its fraction. The
  // field's range has to lie within that of std::uint32_t.
  return arg_clamped_u32(args, field.argument_name(), std::uint32_t(field.minimum), std::uint32_t(field.maximum));
}

}  // namespace vantolin::ui
