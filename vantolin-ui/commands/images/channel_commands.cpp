// The channel commands: the channels stage's report and patch, and splitting an image into grey
// planes or combining planes and constants into a new image.
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "vantolin-core/common/js_space.h"
#include "vantolin-core/common/settings/enum_text.h"
#include "vantolin-ui/app/lib.h"
#include "vantolin-ui/commands/images/image_commands.h"
#include "vantolin-ui/commands/registry/image_summaries.h"
#include "vantolin-ui/commands/registry/image_target.h"
#include "vantolin-ui/commands/registry/number.h"
#include "vantolin-ui/commands/registry/settings_patch.h"
#include "vantolin-ui/images/channel_ops.h"

namespace vantolin::ui {

namespace {

// Reports and patches the channels stage, splits an image into planes, and builds a new image from
// four slots. A settings change collects the given arguments into a JSON patch and merges it
// through apply_section_patch. Combining turns each slot's text into a plane or a constant and
// stops at the first bad one, before any image is made. The slot indexes 0 to 3 stand for red,
// green, blue and alpha.
const char* const kSlotNames[] = {"red", "green", "blue", "alpha"};

std::string source_line(const char* label, core::ChannelSource source, bool inverted) {
  return label + core::serial_name(source) + (inverted ? " (inverted)" : "");
}

// Only text is folded, so lower must already be in lower case.
bool equals_ascii_lower(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
    if (c != lower[i]) return false;
  }
  return true;
}

// The value of a decimal number text (a sign, then a literal or inf, infinity, nan in any
// case); none when the text is not one, so it names an image.
std::optional<double> decimal_number(std::string_view text) {
  double sign = 1;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    if (text[0] == '-') sign = -1;
    text.remove_prefix(1);
  }
  // Infinity and nan count as numbers, so combine_slot answers them with its range error instead
  // of looking for an image of that name.
  if (equals_ascii_lower(text, "inf") || equals_ascii_lower(text, "infinity")) return sign * HUGE_VAL;
  if (equals_ascii_lower(text, "nan")) return std::nan("");
  if (!is_decimal_literal(text)) return std::nullopt;
  return sign * parse_js_number(text);
}

// Reads every fourth byte, the alpha of RGBA. An entry without source pixels does not count as
// opaque.
bool all_opaque(const ImageEntry& entry) {
  if (!entry.source_pixels) return false;
  const std::vector<std::uint8_t>& rgba = *entry.source_pixels;
  for (std::size_t i = 3; i < rgba.size(); i += 4)
    if (rgba[i] != 255) return false;
  return true;
}

// Numbers are tried first, so "128" is a constant and "wood:g" the green plane of an image. The
// channel passed in is the slot being filled, and also the plane taken when the text names none.
core::Result<CombineSlot> combine_slot(const ImagesWorkspace& images, std::string_view text, std::uint8_t channel) {
  const std::string_view trimmed = core::js_trim(text);
  if (const std::optional<double> value = decimal_number(trimmed)) {
    // The negated form also refuses nan, for which both comparisons are false. The test comes
    // before rounding, so 255.4 is refused although it would round to 255.
    if (!(*value >= 0 && *value <= 255)) return core::fail(std::string(trimmed) + " is outside 0–255");
    return CombineSlot{false, 0, channel, static_cast<std::uint8_t>(js_round(*value))};
  }
  std::string_view image = trimmed;
  std::optional<std::uint8_t> named;
  // The last colon splits the text: "a:b:g" is the green of "a:b", while "a:b" asks for the blue
  // of "a".
  if (const std::size_t colon = trimmed.rfind(':'); colon != std::string_view::npos) {
    std::string letter(trimmed.substr(colon + 1));
    for (char& c : letter)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    static constexpr std::string_view kLetters = "rgba";
    if (letter.size() != 1 || kLetters.find(letter[0]) == std::string_view::npos)
      return core::fail("\"" + letter + "\" is not a channel: r, g, b or a");
    named = static_cast<std::uint8_t>(kLetters.find(letter[0]));
    image = trimmed.substr(0, colon);
  }
  const core::Result<std::uint64_t> id = resolve_image_target(images, image);
  if (!id) return core::fail(id.error());
  std::uint8_t taken = named.value_or(channel);
  // Without a letter, an opaque image in the alpha slot would give 255 everywhere, so its red is
  // read instead. An explicit ":a" still takes the alpha.
  if (!named && channel == 3) {
    const ImageEntry* entry = find_image(images, *id);
    if (entry != nullptr && all_opaque(*entry)) taken = 0;  // an opaque image's grey
  }
  return CombineSlot{true, *id, taken, 0};
}

}  // namespace

CommandOutcome channels_get_command(App& app, Host&, const CommandArgs&) {
  const core::ChannelSettings& c = current_image_settings(app.images).channels;
  std::string out = std::string("enabled: ") + (c.enabled ? "true" : "false");
  out += "\n" + source_line("red:     ", c.red, c.invertRed);
  out += "\n" + source_line("green:   ", c.green, c.invertGreen);
  out += "\n" + source_line("blue:    ", c.blue, c.invertBlue);
  out += "\n" + source_line("alpha:   ", c.alpha, c.invertAlpha);
  out += "\nstorage: " + core::serial_name(c.storage);
  return done(std::move(out));
}

CommandOutcome channels_set_command(App& app, Host&, const CommandArgs& args) {
  const core::ChannelSettings before = current_image_settings(app.images).channels;
  nlohmann::json patch = nlohmann::json::object();
  const bool reset = arg_bool(args, "reset") == true;
  // The defaults go in first and the given arguments overwrite them, so a reset together with red
  // set to g gives the defaults with red taken from green.
  if (reset) patch = core::ChannelSettings{}.to_json();
  for (const char* key : {"red", "green", "blue", "alpha", "storage"})
    if (const std::optional<std::string_view> word = arg_str(args, key)) patch[key] = std::string(*word);
  for (const char* key : {"invertRed", "invertGreen", "invertBlue", "invertAlpha"})
    if (const std::optional<bool> flag = arg_bool(args, key)) patch[key] = *flag;
  // Under reset the patch keeps the value it got from the defaults. An explicit enabled is written
  // last and wins in both cases.
  if (!patch.empty() && !reset) patch["enabled"] = true;
  if (const std::optional<bool> enabled = arg_bool(args, "enabled")) patch["enabled"] = *enabled;
  const std::optional<core::ChannelSettings> merged = apply_section_patch(app.images, before, patch, "channels");
  if (!merged) return done("Nothing to change.");
  return done("Channels: " + merged->summary() + ". Call app.wait before reading the result.");
}

CommandOutcome image_split_command(App& app, Host&, const CommandArgs& args) {
  const core::Result<std::uint64_t> id = resolve_image_target(app.images, target_arg(args));
  if (!id) return failed(id.error());
  const core::ImageCodecs& codecs = app.image_codecs();
  const core::Result<std::array<std::uint64_t, 4>> ids = split_image_channels(app.images, *id, codecs, app.log);
  if (!ids) return failed(ids.error());
  std::string out = "Opened ";
  for (std::size_t c = 0; c < 4; ++c) out += (c ? ", " : "") + image_id_text((*ids)[c]);
  return done(out + ".");
}

CommandOutcome image_combine_command(App& app, Host&, const CommandArgs& args) {
  // Slots that are not given keep their value from kInitialCombineSlots.
  CombineRequest request = kInitialCombineSlots;
  for (std::uint8_t c = 0; c < 4; ++c) {
    const std::optional<std::string_view> text = arg_str(args, kSlotNames[c]);
    if (!text) continue;
    core::Result<CombineSlot> slot = combine_slot(app.images, *text, c);
    if (!slot) return failed(slot.error());
    request.slots[c] = *slot;
  }
  // Settled after the loop, because the default name is made from the filled slots.
  const std::optional<std::string_view> given = arg_str(args, "name");
  const std::string name = given ? std::string(*given) : combined_image_name(app.images, request);
  const core::ImageCodecs& codecs = app.image_codecs();
  const core::Result<std::uint64_t> id = combine_image_channels(app.images, request, name, codecs, app.log);
  if (!id) return failed(id.error());
  return done("Opened " + name + " as " + image_id_text(*id) + ".");
}

}  // namespace vantolin::ui
