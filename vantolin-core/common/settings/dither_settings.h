// The dither section of the image settings: method, strengths and the Bayer matrix size.
#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "foundation/result.h"
#include "vantolin-core/common/settings/enum_text.h"

namespace vantolin::core {

enum class DitherMethod : std::uint8_t { None, Bayer, Floyd, Atkinson };

// Written everywhere as its side, the number 2, 4, 8 or 16.
enum class BayerMatrix : std::uint8_t { S2, S4, S8, S16 };

template <>
struct EnumText<DitherMethod> {
  static constexpr std::string_view type = "DitherMethod";
  static constexpr std::array<EnumName<DitherMethod>, 4> names{{
      {DitherMethod::None, "none", "None"},
      {DitherMethod::Bayer, "bayer", "Bayer"},
      {DitherMethod::Floyd, "floyd", "Floyd"},
      {DitherMethod::Atkinson, "atkinson", "Atkinson"},
  }};
};

// The side of the matrix: 2, 4, 8 or 16.
std::uint32_t bayer_matrix_size(BayerMatrix matrix);
// The matrix of a side as read from a settings field, or "not a Bayer matrix size: …".
Result<BayerMatrix> bayer_matrix_from_size(std::uint32_t size);
// "S2", "S4", "S8" or "S16".
std::string_view variant_name(BayerMatrix matrix);

struct DitherSettings {
  DitherMethod method = DitherMethod::Floyd;
  double strength = 0.35;
  double alphaStrength = 0.35;
  bool linkAlpha = true;
  BayerMatrix matrix = BayerMatrix::S4;
  bool serpentine = true;

  bool operator==(const DitherSettings&) const = default;

  nlohmann::json to_json() const;
  static Result<DitherSettings> from_json(const nlohmann::json& value);
  std::string diagnostic_text() const;
};

}  // namespace vantolin::core
