// Decoding glTF accessors of an animation file into 64-bit floats, as a browser's DataView reads them.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "foundation/result.h"
#include "vantolin-core/common/json/json.h"

namespace vantolin::core {

// How many values one reading may decode in all (8 bytes each once decoded).
struct ClipReadLimits {
  std::uint64_t max_values = std::uint64_t{1} << 28;
};

// The values decoded so far in one reading, against its limits.
struct AccessorBudget {
  ClipReadLimits limits;
  std::uint64_t used = 0;
};

// The values of the accessor that `reference` names (a sampler's "input" or "output"), element
// after element; without a bufferView, zeros. Fails with the message of the first fault met.
Result<std::vector<double>> read_anim_accessor(const JsonObject& root, std::span<const std::uint8_t> bin,
                                               const JsonValue* reference, AccessorBudget& budget);
Result<std::vector<double>> read_anim_accessor(const JsonObject& root, std::span<const std::uint8_t> bin,
                                               const JsonValue* reference);

// count × components × component size of the accessor named; 0 when that cannot be told.
std::uint64_t accessor_byte_size(const JsonObject& root, const JsonValue* reference);

// SCALAR 1, VEC2 2, VEC3 3, VEC4 4, MAT2 4, MAT3 9, MAT4 16; none for any other text.
std::optional<std::uint64_t> accessor_component_count(std::string_view type);

}  // namespace vantolin::core
