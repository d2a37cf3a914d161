// The one test for an index stored in glTF JSON.
#pragma once

#include <cmath>
#include <cstdint>
#include <optional>

#include "vantolin-core/common/json/json.h"

namespace vantolin::core {

// The index a JSON value holds: a number that is not negative, has no fractional part and
// is below 2^53. Anything else (also a missing value) is no index.
inline std::optional<std::uint64_t> json_index_value(const JsonValue* value) {
  const double* x = value ? value->if_number() : nullptr;
  // NaN fails the comparisons; -0 passes as 0.
  if (!x || !(*x >= 0 && *x < 9007199254740992.0) || *x != std::trunc(*x)) return std::nullopt;
  return static_cast<std::uint64_t>(*x);
}

// The index when it is also below the length of the array it indexes.
inline std::optional<std::uint64_t> json_index_below(const JsonValue* value, std::uint64_t length) {
  auto index = json_index_value(value);
  if (index && *index < length) return index;
  return std::nullopt;
}

}  // namespace vantolin::core
