// Writing a QESH model as a version-4 file. The model is checked first against every rule the
// reader enforces, so that no written file is refused; a refusal is one message and no bytes.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/result.h"
#include "qesh/model.h"

namespace qesh {

vantolin::core::Result<std::vector<std::uint8_t>> write_qesh(const QeshModel& model);

}  // namespace qesh
