// mesh.hubo: a model's output format and its .hubo precisions in millimetres, texels, degrees or
// bits, or the last cook's report when nothing changes.
#include <algorithm>
#include <cmath>
#include <string>

#include "vantolin-core/model/cook/report.h"
#include "vantolin-ui/app/lib.h"
#include "vantolin-ui/commands/models/model_commands.h"
#include "vantolin-ui/text/text.h"

namespace vantolin::ui {

namespace {

namespace hp = core::hubo_precision;

// Halves away from zero, then into lo..hi.
hp::Bits bit_count(double value, int lo, int hi) {
  // The value is limited while still a double, before the cast, so a typed 40 or -3 ends at 16 or
  // 1 instead of wrapping in eight bits. With limits 1 and 16, 12.5 gives 13.
  return hp::Bits{static_cast<std::uint8_t>(std::clamp(std::round(value), double(lo), double(hi)))};
}

using Parsed = core::Result<std::pair<ValueUnit, double>>;

// Bits is accepted beside the unit given in other, and the unit in the result tells the caller
// which of the two was typed, so callers branch on it before they store a value.
Parsed unit_arg(std::string_view text, std::string_view name, ValueUnit other) {
  return parse_unit_value(text, name, {other, ValueUnit::Bits});
}

}  // namespace

// Arguments are applied to a copy of the recipe and the model is written at the very end, so a bad
// value leaves the model and its job as they were. Comparing the copy with the original then
// decides between a report and a new cook.
CommandOutcome mesh_hubo_command(App& app, Host&, const CommandArgs& args) {
  core::Result<std::uint64_t> id = resolve_mesh(app.models, arg_str(args, "target"));
  if (!id) return failed(id.error());
  ModelEntry* model = find_model(app.models, *id);
  if (!model) return failed("Mesh not found.");
  core::OptimizeSettings recipe = model->recipe;
  core::HuboSettings& hubo = recipe.hubo;
  // Runs before the precision arguments are read, so reset together with positions gives the
  // defaults plus the new positions. The output format lies outside these settings and is kept.
  if (arg_bool(args, "reset").value_or(false)) hubo = core::HuboSettings{};

  if (const auto format = arg_str(args, "format")) {
    if (*format == "hubo") recipe.format = core::ModelFormat::Hubo;
    else if (*format == "glb") recipe.format = core::ModelFormat::Glb;
    else return failed("--format: glb or hubo");
  }
  if (const auto text = arg_str(args, "positions")) {
    if (lower_case(trim_unicode_space(*text)) == "float") {
      hubo.positions.value = hp::Float{};
    } else {
      // Zero and negative numbers parse as well. The clamp below raises them, so 0mm is stored as
      // 1e-6 mm rather than refused.
      Parsed read = unit_arg(*text, "positions", ValueUnit::Mm);
      if (!read) return failed(read.error());
      if (read->first == ValueUnit::Bits) hubo.positions.value = bit_count(read->second, 1, 16);
      else hubo.positions.value = hp::Millimetres{std::clamp(read->second, 1e-6, 1e6)};
    }
  }
  if (const auto text = arg_str(args, "uvs")) {
    Parsed read = unit_arg(*text, "uvs", ValueUnit::Texel);
    if (!read) return failed(read.error());
    if (read->first == ValueUnit::Bits) hubo.uvs.value = bit_count(read->second, 1, 16);
    else hubo.uvs.value = hp::Texels{std::clamp(read->second, 1e-6, 1e6)};
  }
  // Read ahead of normals because two paths need it: rebuild takes it as its angle, and without a
  // normals argument it adjusts a rebuild that is already stored.
  const std::optional<double> crease = arg_clamped(args, "crease", 0, 180);
  if (const auto text = arg_str(args, "normals")) {
    const std::string_view word = trim_unicode_space(*text);
    if (word == "none") {
      hubo.normals.value = hp::None{};
    } else if (word == "rebuild") {
      // Leaving crease out sets 45 degrees, even when an earlier rebuild had stored another angle.
      hubo.normals.value = hp::Rebuild{crease.value_or(45.0)};
    } else {
      Parsed read = unit_arg(*text, "normals", ValueUnit::Deg);
      if (!read) return failed(read.error());
      if (read->first == ValueUnit::Bits) hubo.normals.value = bit_count(read->second, 1, 16);
      else hubo.normals.value = hp::Degrees{std::clamp(read->second, 1e-4, 180.0)};
    }
  } else if (crease) {
    // Bits, degrees and none hold no angle, so with those stored a lone crease changes nothing and
    // the command goes on to report.
    if (auto* rebuild = std::get_if<hp::Rebuild>(&hubo.normals.value)) rebuild->crease = *crease;
  }
  if (const auto text = arg_str(args, "rotations")) {
    Parsed read = unit_arg(*text, "rotations", ValueUnit::Deg);
    if (!read) return failed(read.error());
    // Rotations take at least 2 bits, where the other bit counts here start at 1.
    if (read->first == ValueUnit::Bits) hubo.rotations.value = bit_count(read->second, 2, 16);
    else hubo.rotations.value = hp::Degrees{std::clamp(read->second, 1e-5, 180.0)};
  }
  if (const auto text = arg_str(args, "translations")) {
    Parsed read = unit_arg(*text, "translations", ValueUnit::Mm);
    if (!read) return failed(read.error());
    if (read->first == ValueUnit::Bits) hubo.translations.value = bit_count(read->second, 1, 16);
    else hubo.translations.value = hp::Millimetres{std::clamp(read->second, 1e-6, 1e6)};
  }
  if (const auto word = arg_str(args, "reorder"))
    hubo.reorder = *word == "vertexCache" ? core::Reorder::VertexCache : core::Reorder::None;

  const std::string name = model_name_or_id(app.models, model->id);
  const bool hubo_output = recipe.format == core::ModelFormat::Hubo;
  // Values are compared, not arguments: asking for 12bits when 12 bits are already stored counts
  // as no change, so it reports and schedules no job.
  if (recipe == model->recipe) {
    if (!hubo_output) return done(name + " is written as a .glb (--format hubo writes an .hubo).");
    std::string out = name + ": .hubo — " + describe_hubo_settings(hubo);
    // While a job is pending the stored result can belong to earlier settings, so its report is
    // held back.
    const bool cooked = model->optimized && model->optimized->cook && !model->job.pending();
    if (!cooked) return done(out + "\n  (cooking — call app.wait)");
    for (const std::string& line : core::cook_report_lines(*model->optimized->cook)) out += "\n" + line;
    return done(out);
  }
  model->recipe = recipe;
  // The cook does not run inside this command. It is due kReoptimizeDelay after the workspace's
  // clock, which is why the reply asks for app.wait.
  model->job.schedule(app.models.now + kReoptimizeDelay);
  return done(name + ": " + (hubo_output ? ".hubo — " + describe_hubo_settings(hubo) : std::string(".glb")) +
              ". Call app.wait, then mesh.hubo again for what the cook chose and measured.");
}

}  // namespace vantolin::ui
