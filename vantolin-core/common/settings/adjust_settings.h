// The adjust section of the image settings: tone, tint and the baked occlusion and zenith.
#pragma once

#include <string>

#include <nlohmann/json_fwd.hpp>

#include "foundation/result.h"

namespace vantolin::core {

struct AdjustSettings {
  bool enabled = false;
  double brightness = 0.0;
  double contrast = 0.0;
  double saturation = 1.0;
  std::string tint = "#ffffff";
  double tintStrength = 0.5;
  bool ao = false;
  double aoStrength = 1.0;
  double aoDistance = 0.1;
  double aoSamples = 32.0;
  bool zenith = false;
  double zenithStrength = 0.5;
  double zenithReach = 1.0;

  bool operator==(const AdjustSettings&) const = default;

  nlohmann::json to_json() const;
  static Result<AdjustSettings> from_json(const nlohmann::json& value);
  std::string diagnostic_text() const;
};

}  // namespace vantolin::core
