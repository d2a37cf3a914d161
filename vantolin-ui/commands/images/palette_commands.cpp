// The palette commands: the report and the built entries, and the edits of the palette section.
#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "foundation/number_text.h"
#include "vantolin-core/common/settings/enum_text.h"
#include "vantolin-core/common/settings/image_number_fields.h"
#include "vantolin-core/image/quantize/palette_text.h"
#include "vantolin-ui/app/lib.h"
#include "vantolin-ui/commands/images/image_commands.h"
#include "vantolin-ui/commands/registry/image_summaries.h"
#include "vantolin-ui/commands/registry/image_target.h"
#include "vantolin-ui/commands/registry/settings_edits.h"
#include "vantolin-ui/commands/registry/settings_patch.h"

namespace vantolin::ui {

namespace {

// Uses the JavaScript-style formatter rather than std::to_string, which would print a size of 256
// as 256.000000.
std::string number(double x) { return core::js_number_to_string(x); }

// Returns a reference into the settings, not a snapshot, so read what you need from it before an
// edit is applied.
const core::PaletteSettings& current_palette(const App& app) { return current_image_settings(app.images).palette; }

// The entries of the image's latest result when it is indexed; none for a full-colour or lossy one.
const core::StagePalette* built_palette(const ImageEntry& entry) {
  // The result is ruled out step by step: nothing processed yet, a result of another kind, a lossy
  // decode, or an output without a palette. Callers get a null pointer for each of these and must
  // test it.
  if (!entry.result) return nullptr;
  // Given a pointer, std::get_if answers null when the variant holds another type, where std::get
  // would throw.
  const auto* image = std::get_if<ImagePreview>(&*entry.result);
  if (image == nullptr || image->decoded_lossy || !image->output.palette) return nullptr;
  // Points into the entry's own result, so it is only usable while the entry keeps that result.
  return &*image->output.palette;
}

// The commands pass in the error of parse_hex_colors, which is used here as the text of the piece
// that failed.
std::string not_a_colour(const std::string& piece) {
  return "\"" + piece + "\" is not a hex colour (expected #rrggbb or #rrggbbaa)";
}

}  // namespace

// Mixes two sources: most lines describe the current settings, while the "built" line describes
// the target image's latest result. The two can disagree after an edit until the image has been
// processed again. A target that cannot be resolved fails the whole report.
CommandOutcome palette_get_command(App& app, Host&, const CommandArgs& args) {
  const core::Result<std::uint64_t> id = resolve_image_target(app.images, target_arg(args));
  if (!id) return failed(id.error());
  const core::Settings& settings = current_image_settings(app.images);
  const core::PaletteSettings& p = settings.palette;
  const core::AlphaSettings& alpha = settings.alpha;

  std::vector<std::string> lines;
  lines.push_back(std::string("enabled:     ") + (p.enabled ? "yes" : "no"));
  lines.push_back("size:        " + number(p.size) + " (total, including any reserved transparent entry)");
  lines.push_back("source:      " + core::serial_name(p.source));
  lines.push_back("method:      " + core::serial_name(p.method) + (p.refine ? " + k-means refine" : ""));
  lines.push_back("space:       " + core::serial_name(p.space));
  lines.push_back("alphaWeight: " + number(p.alphaWeight));
  std::string mode = core::serial_name(alpha.mode);
  // The extra number appears only where the mode uses it. In Full mode 16 levels adds " (16
  // levels)", while 256 adds nothing because no level is dropped.
  if (alpha.mode == core::AlphaMode::Binary) mode += " (threshold " + number(alpha.threshold) + ")";
  if (alpha.mode == core::AlphaMode::Full && alpha.levels < 256) mode += " (" + number(alpha.levels) + " levels)";
  lines.push_back("alpha mode:  " + mode);
  lines.push_back("weighting:   " + describe_palette_weights(p).value_or("neutral (entries follow pixel area)"));
  // There are three outcomes: the grade is off, it is on with a description, or it is on but the
  // description comes back empty because no knob departs from neutral.
  lines.push_back("saturation:  " + (p.saturateEnabled
                                         ? describe_palette_saturation(p).value_or("on, but every knob is neutral")
                                         : std::string("off (entries as built)")));
  if (!p.lockedColors.empty()) lines.push_back("locked:      " + join_comma(p.lockedColors));
  // Supplied colours matter only when the source is not Auto, so the line is left out for Auto and
  // says "(none set)" when the list is empty.
  if (p.source != core::PaletteSource::Auto)
    lines.push_back("colours:     " + (p.fixedColors.empty() ? std::string("(none set)") : join_comma(p.fixedColors)));
  if (const ImageEntry* entry = find_image(app.images, *id)) {
    if (const core::StagePalette* built = built_palette(*entry)) {
      // The palette is a flat byte array with four bytes per entry and alpha last, so 64 bytes
      // make 16 entries and the alpha of entry 2 is byte 11.
      const std::size_t entries = built->palette.size() / 4;
      std::size_t translucent = 0;
      for (std::size_t i = 0; i < entries; ++i) {
        const std::uint8_t a = built->palette[i * 4 + 3];
        // Adds the comparison as 0 or 1. Fully clear and fully opaque entries do not count, so
        // alphas of 0, 128 and 255 give one translucent entry.
        translucent += a != 0 && a != 255;
      }
      std::string line =
          "built:       " + std::to_string(entries) + " entries, " + std::to_string(translucent) + " translucent";
      if (built->has_transparent)
        line += ", index " + std::to_string(built->transparent_index) + " reserved transparent";
      lines.push_back(std::move(line));
    }
  }
  std::string out;
  // The separator goes before each line except the first, which leaves no trailing newline.
  for (const std::string& line : lines) out += (out.empty() ? "" : "\n") + line;
  return done(std::move(out));
}

// Lists the entries of the latest result, not of the settings. An image without a built palette is
// a normal answer here, while an unresolved target is a failure.
CommandOutcome palette_list_command(App& app, Host&, const CommandArgs& args) {
  const core::Result<std::uint64_t> id = resolve_image_target(app.images, target_arg(args));
  if (!id) return failed(id.error());
  const ImageEntry* entry = find_image(app.images, *id);
  const core::StagePalette* built = entry != nullptr ? built_palette(*entry) : nullptr;
  if (built == nullptr) return done("No palette — colour reduction is off.");

  // Locks are stored as they were typed, so both sides are normalised before comparing. A lock
  // that does not normalise is left out and marks nothing.
  std::set<std::string> locked;
  for (const std::string& colour : current_palette(app).lockedColors)
    if (std::optional<std::string> normal = core::normalize_hex_color(colour)) locked.insert(std::move(*normal));

  std::string out;
  const std::size_t entries = built->palette.size() / 4;
  for (std::size_t n = 0; n < entries; ++n) {
    std::string index = std::to_string(n);
    // Right-aligns the index in three columns: 7 gets two spaces and 12 gets one. The size test
    // matters because 3 minus a longer length would wrap round as an unsigned value.
    if (index.size() < 3) index.insert(0, 3 - index.size(), ' ');
    const std::string hex = core::format_palette_hex(built->palette, n);
    if (n > 0) out += '\n';
    out += index + "  " + hex;
    // Tested before the locks, so the reserved entry is never labelled as locked even if its
    // colour matches one.
    if (built->has_transparent && built->transparent_index == n) {
      out += " (reserved transparent)";
    } else if (const std::optional<std::string> normal = core::normalize_hex_color(hex);
               normal && locked.count(*normal)) {
      out += " (locked)";
    }
  }
  return done(std::move(out));
}

// Collects only the arguments that were given, so the settings not mentioned keep their values.
CommandOutcome palette_set_command(App& app, Host&, const CommandArgs& args) {
  nlohmann::json map = nlohmann::json::object();
  const std::optional<bool> enabled = arg_bool(args, "enabled");
  if (enabled) map["enabled"] = *enabled;
  // Giving a size also switches the palette on, unless the same call says otherwise: size 64 alone
  // enables it, while size 64 with enabled false stores the size and leaves it off.
  if (const std::optional<double> size = arg_number(args, core::kPaletteSize.argument_name())) {
    map["size"] = clamp_to(core::kPaletteSize, *size);
    map["enabled"] = enabled.value_or(true);
  }
  // The words go into the map as given; this function does not check them against the known names.
  for (const char* key : {"source", "method", "space"})
    if (const std::optional<std::string_view> word = arg_str(args, key)) map[key] = std::string(*word);
  put_clamped(map, args, {&core::kPaletteAlphaWeight});
  if (const std::optional<bool> refine = arg_bool(args, "refine")) map["refine"] = *refine;
  // An empty map means that no argument was given, so nothing is applied.
  if (map.empty()) return done("Nothing to change.");
  apply_settings_map(app.images, map, "palette");
  return done("Palette updated. Call app.wait before reading the result.");
}

// Edits the weights, or reports them when called without arguments.
CommandOutcome palette_weight_command(App& app, Host&, const CommandArgs& args) {
  nlohmann::json map = nlohmann::json::object();
  // Comparing the optional with true treats a missing reset and an explicit false alike.
  if (arg_bool(args, "reset") == true) {
    map["evenness"] = 0.0;
    map["chromaBias"] = 0.0;
    for (const core::NumberField& hue : core::kPaletteHueWeights) map[std::string(hue.name())] = 1.0;
  }
  // Runs after the reset so that given values overwrite the neutral ones. A reset together with an
  // evenness therefore clears all the other weights and keeps that evenness.
  put_clamped(map, args, {&core::kPaletteEvenness, &core::kPaletteChromaBias});
  for (const core::NumberField& hue : core::kPaletteHueWeights) put_clamped(map, args, {&hue});
  if (!map.empty()) {
    apply_settings_map(app.images, map, "palette");
    return done("Palette weighting updated. Call app.wait before reading the result.");
  }
  return done(
      describe_palette_weights(current_palette(app)).value_or("Weighting is neutral — entries follow pixel area."));
}

// Edits the saturation grade, or reports it when no argument is given. The on/off switch is
// settled in three steps whose order matters: reset, then knobs, then an explicit enabled.
CommandOutcome palette_saturate_command(App& app, Host&, const CommandArgs& args) {
  const core::PaletteSettings& before = current_palette(app);
  const core::PaletteSource source = before.source;
  nlohmann::json map = nlohmann::json::object();
  const bool reset = arg_bool(args, "reset") == true;
  if (reset) {
    map["saturateEnabled"] = false;
    map["saturate"] = 1.0;
    for (const core::NumberField& hue : core::kPaletteHueSaturations) map[std::string(hue.name())] = 1.0;
  }
  put_clamped(map, args, {&core::kPaletteSaturate});
  for (const core::NumberField& hue : core::kPaletteHueSaturations) put_clamped(map, args, {&hue});
  // Setting a knob implies switching the grade on, but not during a reset: reset with saturate 1.5
  // stores 1.5 and leaves the grade off unless enabled is also given.
  if (!map.empty() && !reset) map["saturateEnabled"] = true;
  // Written last so that an explicit choice overrides both the reset and the implied switch.
  if (const std::optional<bool> enabled = arg_bool(args, "enabled")) map["saturateEnabled"] = *enabled;
  if (!map.empty()) {
    std::string note;
    // The edit is still stored for the other sources; the note only warns that it has no effect
    // while the entries are supplied colours.
    if (source != core::PaletteSource::Auto)
      note = " Note: the source is \"" + core::serial_name(source) +
             "\", where entries are supplied colours used verbatim, never moved — the grade applies in Auto only.";
    apply_settings_map(app.images, map, "palette");
    return done("Palette saturation updated." + note + " Call app.wait before reading the result.");
  }
  if (!before.saturateEnabled) return done("The saturation grade is off — the entries are as built.");
  return done(describe_palette_saturation(before).value_or("The grade is on, but every knob is neutral."));
}

// With neither clear nor colours this is a report. Otherwise it builds the complete new list and
// writes it in one edit.
CommandOutcome palette_lock_command(App& app, Host&, const CommandArgs& args) {
  const bool clear = arg_bool(args, "clear") == true;
  const std::vector<std::string> pieces = split_colour_list(arg_str(args, "colors").value_or(""));
  const core::Settings& settings = current_image_settings(app.images);
  const std::vector<std::string>& current = settings.palette.lockedColors;
  if (!clear && pieces.empty()) {
    if (current.empty()) return done("Nothing is locked.");
    return done(std::to_string(current.size()) + " locked: " + join_comma(current));
  }
  // All pieces are checked before anything is written, so one bad colour rejects the call and
  // leaves the existing locks alone.
  if (core::Result<std::vector<std::uint8_t>> parsed = core::parse_hex_colors(pieces); !parsed)
    return failed(not_a_colour(parsed.error()));

  // Clear drops only the old locks. Colours given in the same call are still added, so the two
  // together replace the list.
  std::vector<std::string> list = clear ? std::vector<std::string>{} : current;
  std::set<std::string> seen;
  for (const std::string& colour : list)
    if (std::optional<std::string> normal = core::normalize_hex_color(colour)) seen.insert(std::move(*normal));
  for (const std::string& piece : pieces) {
    const std::optional<std::string> normal = core::normalize_hex_color(piece);
    // Skips a colour already in the list or repeated in the call, judged by its normalised form.
    // The spelling that came first is the one kept.
    if (normal && !seen.insert(*normal).second) continue;
    list.push_back(piece);
  }
  // Binary alpha takes one entry for transparency: size 16 leaves room for 15 locks. The floor of
  // 1 covers size 1, which would otherwise leave 0. It is worked out before the edit because
  // settings is a reference.
  const double budget = std::max(1.0, settings.palette.size - (settings.alpha.mode == core::AlphaMode::Binary ? 1 : 0));
  nlohmann::json map = nlohmann::json::object();
  // The whole list is stored even when it exceeds the budget; the reply just says how many fit.
  map["lockedColors"] = list;
  apply_settings_map(app.images, map, "palette");
  if (list.empty()) return done("Unlocked everything.");
  const std::string note =
      static_cast<double>(list.size()) > budget ? " Only the first " + number(budget) + " fit the current size." : "";
  return done(std::to_string(list.size()) + " locked: " + join_comma(list) + "." + note +
              " Call app.wait before reading the result.");
}

// Replaces the fixed list outright, unlike locking, which adds to it. Repeated colours are kept
// and counted.
CommandOutcome palette_fixed_command(App& app, Host&, const CommandArgs& args) {
  const std::vector<std::string> pieces = split_colour_list(arg_str(args, "colors").value_or(""));
  if (pieces.empty()) return failed("no colours given");
  if (core::Result<std::vector<std::uint8_t>> parsed = core::parse_hex_colors(pieces); !parsed)
    return failed(not_a_colour(parsed.error()));
  nlohmann::json map = nlohmann::json::object();
  // The four keys go together: the palette is switched on, its source becomes the given colours,
  // and the size follows their number, so five colours give size 5.
  map["enabled"] = true;
  map["source"] = "fixed";
  map["fixedColors"] = pieces;
  map["size"] = static_cast<std::uint64_t>(pieces.size());
  apply_settings_map(app.images, map, "palette");
  return done("Palette pinned to " + std::to_string(pieces.size()) + " colour" + (pieces.size() == 1 ? "" : "s") + ".");
}

}  // namespace vantolin::ui
