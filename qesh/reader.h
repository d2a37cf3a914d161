// Reading a QESH file: one forward pass that gives the model, or one message opening with
// the number of the format's clause the file breaks. Repairable problems become warnings.
#pragma once

#include <cstdint>
#include <span>

#include "foundation/result.h"
#include "qesh/model.h"

namespace qesh {

vantolin::core::Result<QeshModel> read_qesh(std::span<const std::uint8_t> bytes);

}  // namespace qesh
