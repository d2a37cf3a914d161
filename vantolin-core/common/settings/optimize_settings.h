// The mesh optimisation settings of one model: simplification, Draco, normals, output
// format and the HUBO precisions.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "foundation/result.h"
#include "vantolin-core/common/notation/recipe_value.h"
#include "vantolin-core/common/settings/enum_text.h"
#include "vantolin-core/common/settings/hubo_settings.h"

namespace vantolin::core {

enum class ModelFormat : std::uint8_t { Glb, Hubo };
enum class NormalMethod : std::uint8_t { Smooth, Flat, Smart };
enum class NormalWeighting : std::uint8_t { Angle, Area, Uniform, AreaAngle };

template <>
struct EnumText<ModelFormat> {
  static constexpr std::string_view type = "ModelFormat";
  static constexpr std::array<EnumName<ModelFormat>, 2> names{{
      {ModelFormat::Glb, "glb", "Glb"},
      {ModelFormat::Hubo, "hubo", "Hubo"},
  }};
};

template <>
struct EnumText<NormalMethod> {
  static constexpr std::string_view type = "NormalMethod";
  static constexpr std::array<EnumName<NormalMethod>, 3> names{{
      {NormalMethod::Smooth, "smooth", "Smooth"},
      {NormalMethod::Flat, "flat", "Flat"},
      {NormalMethod::Smart, "smart", "Smart"},
  }};
};

template <>
struct EnumText<NormalWeighting> {
  static constexpr std::string_view type = "NormalWeighting";
  static constexpr std::array<EnumName<NormalWeighting>, 4> names{{
      {NormalWeighting::Angle, "angle", "Angle"},
      {NormalWeighting::Area, "area", "Area"},
      {NormalWeighting::Uniform, "uniform", "Uniform"},
      {NormalWeighting::AreaAngle, "areaAngle", "AreaAngle"},
  }};
};

struct QuantizationBits {
  std::int32_t position = 14;
  std::int32_t normal = 10;
  std::int32_t texcoord = 12;
  std::int32_t color = 10;
  std::int32_t generic = 12;

  bool operator==(const QuantizationBits&) const = default;

  static Result<QuantizationBits> from_json(const nlohmann::json& value);
};

struct DracoSettings {
  bool enabled = false;
  double compression_level = 6.0;
  QuantizationBits quantization;

  bool operator==(const DracoSettings&) const = default;
};

struct NormalSettings {
  bool enabled = false;
  bool weld = false;
  NormalMethod method = NormalMethod::Smart;
  NormalWeighting weighting = NormalWeighting::Area;
  bool keep_sharp = true;
  double sharp_angle = 20.0;

  bool operator==(const NormalSettings&) const = default;
};

// A plain value: copy it, compare with == (floats exactly).
struct OptimizeSettings {
  bool decimate = false;
  double ratio = 0.5;
  double error = 0.01;
  bool lock_border = false;
  DracoSettings draco;
  NormalSettings normals;
  ModelFormat format = ModelFormat::Glb;  // written only for Hubo
  HuboSettings hubo;                      // written only when not at its default

  bool operator==(const OptimizeSettings&) const = default;

  nlohmann::json to_json() const;
  // Reads a profile's mesh section; nothing when it is absent, not an object, or holds any
  // fault (the message is dropped). A missing or null "decimate" becomes ratio < 1.
  static std::optional<OptimizeSettings> from_json(const std::optional<nlohmann::json>& mesh);
  // The compact JSON text of the models worker's byte messages.
  std::string to_json_text() const;
  // The one-line text hashed into the HUBO fingerprint.
  std::string diagnostic_text() const;
};

// The object-notation struct in which recipes and the profiles file hold the mesh settings.
struct MeshRecipe {
  static RecipeNode to_recipe_tree(const OptimizeSettings& settings);
};

}  // namespace vantolin::core
