// The batch model port's HUBO cook: the model code's own cook, giving the .hubo bytes.
#pragma once

#include <cstdint>

#include "foundation/result.h"
#include "vantolin-core/common/settings/optimize_settings.h"
#include "vantolin-ui/batch/model_port.h"

namespace vantolin::ui {

core::Result<BatchBytes> batch_cook_hubo(BatchByteView glb, const core::OptimizeSettings& settings, std::uint64_t hash);

}  // namespace vantolin::ui
