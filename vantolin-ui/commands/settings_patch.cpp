// Number arguments and JavaScript clamps of the image settings set commands.
#include "vantolin-ui/commands/settings_patch.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace vantolin::ui {

std::optional<double> arg_number(const CommandArgs& args, std::string_view key) {
  if (!args.is_object()) return std::nullopt;
  const auto it = args.find(std::string(key));
  if (it == args.end() || !it->is_number()) return std::nullopt;
  return it->get<double>();
}

double js_clamp(double x, double lo, double hi) {
  if (std::isnan(x)) return x;
  return std::max(lo, std::min(hi, x));
}

double at_least_one(double x) { return std::isnan(x) ? x : std::max(1.0, x); }

}  // namespace vantolin::ui
