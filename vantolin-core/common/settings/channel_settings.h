// The channel mapping section of the image settings: sources, inverts, alpha storage.
#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "foundation/result.h"
#include "vantolin-core/common/notation/recipe_value.h"
#include "vantolin-core/common/settings/enum_text.h"

namespace vantolin::core {

enum class ChannelSource : std::uint8_t { R, G, B, A, Zero, One };
enum class ChannelStorage : std::uint8_t { Keep, Premultiply, Unpremultiply };

template <>
struct EnumText<ChannelSource> {
  static constexpr std::string_view type = "ChannelSource";
  static constexpr std::array<EnumName<ChannelSource>, 6> names{{
      {ChannelSource::R, "r", "R"},
      {ChannelSource::G, "g", "G"},
      {ChannelSource::B, "b", "B"},
      {ChannelSource::A, "a", "A"},
      {ChannelSource::Zero, "zero", "Zero"},
      {ChannelSource::One, "one", "One"},
  }};
};

template <>
struct EnumText<ChannelStorage> {
  static constexpr std::string_view type = "ChannelStorage";
  static constexpr std::array<EnumName<ChannelStorage>, 3> names{{
      {ChannelStorage::Keep, "keep", "Keep"},
      {ChannelStorage::Premultiply, "premultiply", "Premultiply"},
      {ChannelStorage::Unpremultiply, "unpremultiply", "Unpremultiply"},
  }};
};

struct ChannelSettings {
  bool enabled = false;
  ChannelSource red = ChannelSource::R;
  ChannelSource green = ChannelSource::G;
  ChannelSource blue = ChannelSource::B;
  ChannelSource alpha = ChannelSource::A;
  bool invertRed = false;
  bool invertGreen = false;
  bool invertBlue = false;
  bool invertAlpha = false;
  ChannelStorage storage = ChannelStorage::Keep;

  bool operator==(const ChannelSettings&) const = default;

  nlohmann::json to_json() const;
  static Result<ChannelSettings> from_json(const nlohmann::json& value);
  std::string diagnostic_text() const;
  // The recipe value tree: a map of every field in declaration order, keyed as in JSON.
  RecipeNode to_recipe_tree() const;
  // One line for the user: "off", or "RGBA ← GR01, invert GA, unpremultiply".
  std::string summary() const;
};

}  // namespace vantolin::core
