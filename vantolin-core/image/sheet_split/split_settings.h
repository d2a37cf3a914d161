// The settings of the sheet splitter, fields in the order of their keys.
#pragma once

#include <array>
#include <cstdint>

#include "vantolin-core/common/settings/enum_text.h"

namespace vantolin::core {

enum class SplitMode : std::uint8_t { Grid, Regions };

template <>
struct EnumText<SplitMode> {
  static constexpr std::string_view type = "SplitMode";
  static constexpr std::array<EnumName<SplitMode>, 2> names{{
      {SplitMode::Grid, "grid", "Grid"},
      {SplitMode::Regions, "regions", "Regions"},
  }};
};

struct SplitSettings {
  SplitMode mode = SplitMode::Regions;
  std::uint32_t cellWidth = 32;  // 0 counts as 1
  std::uint32_t cellHeight = 32;
  std::uint32_t offsetX = 0;
  std::uint32_t offsetY = 0;
  std::uint32_t spacingX = 0;
  std::uint32_t spacingY = 0;
  bool skipEmpty = true;  // grid cells with nothing visible give no frame
  bool trim = false;      // each grid piece is cut to its visible pixels
  std::uint8_t alphaThreshold = 0;
  std::uint32_t gap = 0;      // regions this close are one piece, 0 for no joining
  std::uint32_t minSize = 2;  // a region under this on both sides is dropped
  std::uint32_t padding = 0;  // transparent border added when a piece is cut out

  bool operator==(const SplitSettings&) const = default;
};

}  // namespace vantolin::core
