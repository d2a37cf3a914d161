// The palette section of the image settings: size, source, split method and colour weights.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "foundation/result.h"
#include "vantolin-core/common/settings/enum_text.h"

namespace vantolin::core {

// Declares the palette choices as enumerations, gives each a table of texts, and gathers them with
// the numeric weights and colour lists in one plain record. The codec reaches the enumerations
// through their EnumText tables, and the record's initialisers supply whatever a JSON object
// leaves out.
enum class PaletteSource : std::uint8_t { Auto, Fixed, Imported };
enum class PaletteMethod : std::uint8_t { MedianCut, Variance };
enum class PaletteSpace : std::uint8_t { Oklab, Srgb };

template <>
struct EnumText<PaletteSource> {
  static constexpr std::string_view type = "PaletteSource";
  // The row count is written out: a new enumerator needs both a row and a larger count. Extra rows
  // do not compile, but missing ones leave value-initialised rows at the end.
  static constexpr std::array<EnumName<PaletteSource>, 3> names{{
      {PaletteSource::Auto, "auto", "Auto"},
      {PaletteSource::Fixed, "fixed", "Fixed"},
      {PaletteSource::Imported, "imported", "Imported"},
  }};
};

template <>
struct EnumText<PaletteMethod> {
  static constexpr std::string_view type = "PaletteMethod";
  static constexpr std::array<EnumName<PaletteMethod>, 2> names{{
      {PaletteMethod::MedianCut, "medianCut", "MedianCut"},
      {PaletteMethod::Variance, "variance", "Variance"},
  }};
};

template <>
struct EnumText<PaletteSpace> {
  static constexpr std::string_view type = "PaletteSpace";
  static constexpr std::array<EnumName<PaletteSpace>, 2> names{{
      {PaletteSpace::Oklab, "oklab", "Oklab"},
      {PaletteSpace::Srgb, "srgb", "Srgb"},
  }};
};

struct PaletteSettings {
  bool enabled = true;
  // Held as a double, so 256 passes through the float codec rather than an integer one.
  double size = 256.0;
  PaletteSource source = PaletteSource::Auto;
  PaletteMethod method = PaletteMethod::Variance;
  PaletteSpace space = PaletteSpace::Oklab;
  double alphaWeight = 0.5;
  bool refine = false;
  double evenness = 0.0;
  double chromaBias = 0.0;
  // Changing an initialiser also changes what stored JSON without that key reads as.
  double hueRed = 1.0;
  double hueYellow = 1.0;
  double hueGreen = 1.0;
  double hueCyan = 1.0;
  double hueBlue = 1.0;
  double hueMagenta = 1.0;
  std::vector<std::string> fixedColors;
  std::vector<std::string> lockedColors;
  bool saturateEnabled = false;
  double saturate = 1.0;
  double satRed = 1.0;
  double satYellow = 1.0;
  double satGreen = 1.0;
  double satCyan = 1.0;
  double satBlue = 1.0;
  double satMagenta = 1.0;

  // Compares doubles exactly and lists in order, so the same colours in another order make the
  // records unequal.
  bool operator==(const PaletteSettings&) const = default;

  nlohmann::json to_json() const;
  static Result<PaletteSettings> from_json(const nlohmann::json& value);
  std::string diagnostic_text() const;
};

// A list of colour texts: an array of strings, taken as they stand.
Result<std::vector<std::string>> colour_list_from_json(const nlohmann::json& value);

}  // namespace vantolin::core
