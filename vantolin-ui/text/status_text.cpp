// The pieces every workspace's app.status lines share.
#include "vantolin-ui/text/status_text.h"

#include "foundation/number_text.h"

namespace vantolin::ui {

std::string status_percent(std::uint64_t before, std::uint64_t after) {
  if (before == 0) return "—";
  const double change = (static_cast<double>(after) / static_cast<double>(before) - 1) * 100;
  return core::js_to_fixed(change, 1) + "%";
}

}  // namespace vantolin::ui
