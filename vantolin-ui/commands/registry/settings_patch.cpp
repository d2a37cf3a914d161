// Number arguments and JavaScript clamps of the image settings set commands.
#include "vantolin-ui/commands/registry/settings_patch.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "vantolin-ui/commands/registry/image_summaries.h"

namespace vantolin::ui {

// Builds a settings patch in which put_clamped looks up each field by its argument name, bounds
// the number with clamp_to and writes it under the field's own name, adding no key for an argument
// that is absent or not a number.
std::optional<double> arg_number(const CommandArgs& args, std::string_view key) {
  if (!args.is_object()) return std::nullopt;
  const auto it = args.find(std::string(key));
  if (it == args.end() || !it->is_number()) return std::nullopt;
  return it->get<double>();
}

double js_clamp(double x, double lo, double hi) {
  // Keeps NaN as JavaScript does; std::min(hi, x) would return hi for it.
  if (std::isnan(x)) return x;
  return std::max(lo, std::min(hi, x));
}

double at_least_one(double x) { return std::isnan(x) ? x : std::max(1.0, x); }

double clamp_to(const core::NumberField& field, double x) {
  // Bounds apply before rounding, so the rounded result starts from a value in range.
  const double clamped = js_clamp(x, field.minimum, field.maximum);
  return field.rounded ? js_round(clamped) : clamped;
}

void put_clamped(nlohmann::json& patch, const CommandArgs& args,
                 std::initializer_list<const core::NumberField*> fields) {
  for (const core::NumberField* field : fields)
    if (const std::optional<double> x = arg_number(args, field->argument_name()))
      patch[std::string(field->name())] = clamp_to(*field, *x);
}

}  // namespace vantolin::ui
