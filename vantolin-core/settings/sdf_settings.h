// The signed-distance-field section of the image settings: mask, measuring, spreads, output.
#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "foundation/result.h"
#include "vantolin-core/notation/recipe_value.h"
#include "vantolin-core/settings/enum_text.h"

namespace vantolin::core {

// Holds the signed-distance-field options as one plain value with defaults, and the text tables
// for the enums it uses. Each enum has an EnumText specialisation giving its type name and, per
// enumerator, a lower-case text and the C++ spelling. SdfSettings compares member by member, which
// is_default relies on, and declares its conversions to JSON, diagnostic text and the recipe tree.
enum class SdfOutput : std::uint8_t { Grey8, Grey16, Plane };
enum class SdfChannel : std::uint8_t { Alpha, Red, Green, Blue, Luma };
enum class SdfMask : std::uint8_t { Hard, Smooth };
enum class SdfMethod : std::uint8_t { Exact, Antialiased };
enum class SdfDownscale : std::uint8_t { Centre, Box, Tent };

template <>
struct EnumText<SdfOutput> {
  static constexpr std::string_view type = "SdfOutput";
  // The array size is part of the type, so a new enumerator needs both its row and a larger count;
  // a fourth row under a count of 3 does not compile.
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

struct SdfSettings {
  // Off in a default record, so is_default() turns false once the section is enabled, whatever the
  // other fields hold.
  bool enabled = false;
  SdfOutput output = SdfOutput::Grey8;
  SdfChannel channel = SdfChannel::Alpha;
  SdfMask mask = SdfMask::Smooth;
  double threshold = 0.5;
  bool invert = false;
  std::uint32_t upscale = 4;
  SdfMethod method = SdfMethod::Exact;
  SdfDownscale downscale = SdfDownscale::Centre;
  double inside = 4.0;
  double outside = 4.0;
  double edge = 0.5;
  std::uint32_t padding = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t levels = 0;
  std::uint8_t plane_bits = 2;

  // The defaulted comparison takes in every member, so a field added later counts in is_default()
  // without further edits. A record with a NaN in one of its doubles does not equal even its own
  // copy.
  bool operator==(const SdfSettings&) const = default;

  // Every field at its default (floats by IEEE equality: a NaN is never default).
  bool is_default() const { return *this == SdfSettings{}; }

  // The forward declaration is enough to declare this return type; code that calls it needs the
  // full nlohmann header.
  nlohmann::json to_json() const;
  static Result<SdfSettings> from_json(const nlohmann::json& value);
  std::string diagnostic_text() const;
  // The recipe value tree: a map of every field in declaration order, keyed as in JSON.
  RecipeNode to_recipe_tree() const;
};

}  // namespace vantolin::core
