// The HUBO export precisions of a model: positions, UVs, normals, clip rotations and
// translations, and the vertex-cache reorder.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include <nlohmann/json_fwd.hpp>

#include "foundation/result.h"
#include "vantolin-core/common/notation/recipe_value.h"
#include "vantolin-core/common/settings/enum_text.h"

namespace vantolin::core {

// The variants that the precision enumerations share, each with its payload.
namespace hubo_precision {
struct Millimetres {
  double value = 0.0;
  bool operator==(const Millimetres&) const = default;
};
struct Texels {
  double value = 0.0;
  bool operator==(const Texels&) const = default;
};
struct Degrees {
  double value = 0.0;
  bool operator==(const Degrees&) const = default;
};
struct Bits {
  std::uint8_t count = 0;
  bool operator==(const Bits&) const = default;
};
struct Float {
  bool operator==(const Float&) const = default;
};
// Normals left out of the file, rebuilt on load with faces meeting above `crease` degrees hard.
struct Rebuild {
  double crease = 45.0;
  bool operator==(const Rebuild&) const = default;
};
struct None {
  bool operator==(const None&) const = default;
};
}  // namespace hubo_precision

// Equal when the variant is the same and the payloads are equal (floats by IEEE equality).
struct PositionPrecision {
  using Millimetres = hubo_precision::Millimetres;
  using Bits = hubo_precision::Bits;
  using Float = hubo_precision::Float;
  static constexpr std::string_view type = "PositionPrecision";
  std::variant<Millimetres, Bits, Float> value = Millimetres{0.5};
  bool operator==(const PositionPrecision&) const = default;
};

struct UvPrecision {
  using Texels = hubo_precision::Texels;
  using Bits = hubo_precision::Bits;
  static constexpr std::string_view type = "UvPrecision";
  std::variant<Texels, Bits> value = Texels{0.125};
  bool operator==(const UvPrecision&) const = default;
};

struct NormalPrecision {
  using Degrees = hubo_precision::Degrees;
  using Bits = hubo_precision::Bits;
  using Rebuild = hubo_precision::Rebuild;
  using None = hubo_precision::None;
  static constexpr std::string_view type = "NormalPrecision";
  std::variant<Degrees, Bits, Rebuild, None> value = Rebuild{45.0};
  bool operator==(const NormalPrecision&) const = default;
};

struct RotationPrecision {
  using Degrees = hubo_precision::Degrees;
  using Bits = hubo_precision::Bits;
  static constexpr std::string_view type = "RotationPrecision";
  std::variant<Degrees, Bits> value = Bits{12};
  bool operator==(const RotationPrecision&) const = default;
};

struct TranslationPrecision {
  using Millimetres = hubo_precision::Millimetres;
  using Bits = hubo_precision::Bits;
  static constexpr std::string_view type = "TranslationPrecision";
  std::variant<Millimetres, Bits> value = Millimetres{0.5};
  bool operator==(const TranslationPrecision&) const = default;
};

enum class Reorder : std::uint8_t { None, VertexCache };

template <>
struct EnumText<Reorder> {
  static constexpr std::string_view type = "Reorder";
  static constexpr std::array<EnumName<Reorder>, 3> names{{
      {Reorder::None, "none", "None"},
      {Reorder::VertexCache, "vertexCache", "VertexCache"},
      {Reorder::VertexCache, "vertex_cache", "VertexCache"},  // also read
  }};
};

struct HuboSettings {
  PositionPrecision positions;
  UvPrecision uvs;
  NormalPrecision normals;
  RotationPrecision rotations;
  TranslationPrecision translations;
  Reorder reorder = Reorder::VertexCache;

  bool operator==(const HuboSettings&) const = default;

  // Equal to the default (floats exactly: a NaN payload is never default).
  bool is_default() const { return *this == HuboSettings{}; }

  nlohmann::json to_json() const;
  static Result<HuboSettings> from_json(const nlohmann::json& value);
  // The compact JSON text of the section, keys in declaration order.
  std::string to_json_text() const;
  std::string diagnostic_text() const;
  // A map of the six fields; precisions as variant nodes, reorder as a unit variant.
  RecipeNode to_recipe_tree() const;
};

}  // namespace vantolin::core
