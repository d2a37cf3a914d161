// The batch model port's HUBO cook.
#include "vantolin-ui/batch/cook_port.h"

#include "vantolin-core/model/cook/cook.h"

namespace vantolin::ui {

// Passes the settings' HUBO part and the caller's hash to the core cook, returning its error
// unchanged or moving out just the .hubo bytes.
core::Result<BatchBytes> batch_cook_hubo(BatchByteView glb, const core::OptimizeSettings& settings,
                                         std::uint64_t hash) {
  core::Result<core::CookResult> cooked = core::cook_hubo(glb, settings.hubo, hash);
  if (!cooked) return core::fail(cooked.error());
  return std::move(cooked->hubo);
}

}  // namespace vantolin::ui
