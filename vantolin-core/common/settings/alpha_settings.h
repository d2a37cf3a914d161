// The alpha section of the image settings: how transparency is kept, thresholded or matted.
#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "foundation/result.h"
#include "vantolin-core/common/settings/enum_text.h"

namespace vantolin::core {

// Holds the alpha section as a plain record whose member initialisers are its defaults, beside the
// mode enumeration and the table that ties each mode to its texts.
enum class AlphaMode : std::uint8_t { Full, Binary, Opaque };

template <>
struct EnumText<AlphaMode> {
  static constexpr std::string_view type = "AlphaMode";
  // A new mode needs a row here and a larger array size, since read_enum can return only values
  // found in this table.
  static constexpr std::array<EnumName<AlphaMode>, 3> names{{
      {AlphaMode::Full, "full", "Full"},
      {AlphaMode::Binary, "binary", "Binary"},
      {AlphaMode::Opaque, "opaque", "Opaque"},
  }};
};

struct AlphaSettings {
  AlphaMode mode = AlphaMode::Full;
  double threshold = 128.0;
  double levels = 256.0;
  std::string matte = "#000000";

  // Compares every member, so two records in Opaque mode still differ when their thresholds do.
  bool operator==(const AlphaSettings&) const = default;

  nlohmann::json to_json() const;
  static Result<AlphaSettings> from_json(const nlohmann::json& value);
  std::string diagnostic_text() const;
};

}  // namespace vantolin::core
