// The signed-distance-field section of the image settings: its enumeration texts and forms.
#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "foundation/result.h"
#include "sdf/sdf_settings.h"
#include "vantolin-core/common/notation/recipe_value.h"
#include "vantolin-core/common/settings/enum_text.h"

namespace vantolin::core {

using ::sdf::SdfChannel;
using ::sdf::SdfDownscale;
using ::sdf::SdfMask;
using ::sdf::SdfMethod;
using ::sdf::SdfOutput;
using ::sdf::SdfSettings;

// Brings the SDF types from the sdf namespace into this one and attaches what the settings code
// needs from outside: a text table for each enumeration, and free functions for the record's
// forms. The codec looks up the tables when it converts a field, so they must be visible wherever
// it is used with these types.
template <>
struct EnumText<SdfOutput> {
  static constexpr std::string_view type = "SdfOutput";
  // Each row gives one enumerator two spellings, and the codec uses one for JSON and recipes and
  // the other for diagnostics. Changing the JSON spelling stops stored settings that use the old
  // one from matching.
  static constexpr std::array<EnumName<SdfOutput>, 3> names{{
      {SdfOutput::Grey8, "grey8", "Grey8"},
      {SdfOutput::Grey16, "grey16", "Grey16"},
      {SdfOutput::Plane, "plane", "Plane"},
  }};
};

template <>
struct EnumText<SdfChannel> {
  static constexpr std::string_view type = "SdfChannel";
  static constexpr std::array<EnumName<SdfChannel>, 5> names{{
      {SdfChannel::Alpha, "alpha", "Alpha"},
      {SdfChannel::Red, "red", "Red"},
      {SdfChannel::Green, "green", "Green"},
      {SdfChannel::Blue, "blue", "Blue"},
      {SdfChannel::Luma, "luma", "Luma"},
  }};
};

template <>
struct EnumText<SdfMask> {
  static constexpr std::string_view type = "SdfMask";
  static constexpr std::array<EnumName<SdfMask>, 2> names{{
      {SdfMask::Hard, "hard", "Hard"},
      {SdfMask::Smooth, "smooth", "Smooth"},
  }};
};

template <>
struct EnumText<SdfMethod> {
  static constexpr std::string_view type = "SdfMethod";
  // The count must grow with the enumeration declared in the sdf header, as nothing here ties the
  // two together.
  static constexpr std::array<EnumName<SdfMethod>, 2> names{{
      {SdfMethod::Exact, "exact", "Exact"},
      {SdfMethod::Antialiased, "antialiased", "Antialiased"},
  }};
};

template <>
struct EnumText<SdfDownscale> {
  static constexpr std::string_view type = "SdfDownscale";
  static constexpr std::array<EnumName<SdfDownscale>, 3> names{{
      {SdfDownscale::Centre, "centre", "Centre"},
      {SdfDownscale::Box, "box", "Box"},
      {SdfDownscale::Tent, "tent", "Tent"},
  }};
};

// Every field at its default (floats by IEEE equality: a NaN is never default).
inline bool is_default(const SdfSettings& settings) { return settings == SdfSettings{}; }

nlohmann::json sdf_settings_to_json(const SdfSettings& settings);
// Starts from SdfSettings{}, so an empty object yields a record for which is_default is true.
Result<SdfSettings> sdf_settings_from_json(const nlohmann::json& value);
// Includes fields at their defaults, so two records that differ in any described field can be told
// apart even where JSON omits it.
std::string sdf_settings_diagnostic_text(const SdfSettings& settings);
// The recipe value tree: a map of every field in declaration order, keyed as in JSON.
RecipeNode sdf_settings_to_recipe_tree(const SdfSettings& settings);

}  // namespace vantolin::core
