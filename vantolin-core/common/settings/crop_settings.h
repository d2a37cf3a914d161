// The crop section of the image settings: automatic (to the artwork) or manual edges.
#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "foundation/result.h"
#include "vantolin-core/common/settings/enum_text.h"

namespace vantolin::core {

// Holds the crop section as a plain record, with defaults set by its member initialisers, and the
// table that gives each crop mode its texts.
enum class CropMode : std::uint8_t { Auto, Manual };

template <>
struct EnumText<CropMode> {
  static constexpr std::string_view type = "CropMode";
  // Reading a mode by name returns the value from the matching row, so a mode without a row cannot
  // be read.
  static constexpr std::array<EnumName<CropMode>, 2> names{{
      {CropMode::Auto, "auto", "Auto"},
      {CropMode::Manual, "manual", "Manual"},
  }};
};

struct CropSettings {
  bool enabled = false;
  CropMode mode = CropMode::Auto;
  double alphaThreshold = 0.0;
  double margin = 1.0;
  double left = 0.0;
  double top = 0.0;
  double right = 0.0;
  double bottom = 0.0;

  // Compares every member, so two records in Auto mode still differ when their left edges do.
  bool operator==(const CropSettings&) const = default;

  nlohmann::json to_json() const;
  static Result<CropSettings> from_json(const nlohmann::json& value);
  std::string diagnostic_text() const;
};

}  // namespace vantolin::core
