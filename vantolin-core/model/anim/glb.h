// The glTF binary container as the animation reader takes it apart: JSON document and BIN chunk.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "foundation/result.h"
#include "vantolin-core/common/json/json.h"

namespace vantolin::core {

struct GlbParts {
  JsonObject root;
  std::vector<std::uint8_t> bin;  // a copy of the BIN chunk's payload; empty without one
  std::uint64_t glb_length = 0;   // the whole input's length
};

// Walks the chunks as a browser reads them: the first truthy JSON document, the last BIN chunk.
// Fails "not a GLB", "no JSON chunk" or with the JSON parser's message.
Result<GlbParts> parse_glb_container(std::span<const std::uint8_t> bytes);

}  // namespace vantolin::core
