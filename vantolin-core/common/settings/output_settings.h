// The output section of the image settings: the format a save writes and its compression.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "foundation/result.h"
#include "vantolin-core/common/settings/enum_text.h"

namespace vantolin::core {

enum class OutputFormat : std::uint8_t { Source, Png, Tga, Jpeg, Webp, Zorb };

template <>
struct EnumText<OutputFormat> {
  static constexpr std::string_view type = "OutputFormat";
  static constexpr std::array<EnumName<OutputFormat>, 6> names{{
      {OutputFormat::Source, "source", "Source"},
      {OutputFormat::Png, "png", "Png"},
      {OutputFormat::Tga, "tga", "Tga"},
      {OutputFormat::Jpeg, "jpeg", "Jpeg"},
      {OutputFormat::Webp, "webp", "Webp"},
      {OutputFormat::Zorb, "zorb", "Zorb"},
  }};
};

struct OutputSettings {
  OutputFormat format = OutputFormat::Source;
  double pngLevel = 9.0;
  bool tgaRle = true;
  bool tgaColorMapped = true;
  double jpegQuality = 85.0;
  double webpQuality = 85.0;
  bool webpLossless = false;
  // Written only when true.
  bool webpSmallest = false;

  bool operator==(const OutputSettings&) const = default;

  nlohmann::json to_json() const;
  static Result<OutputSettings> from_json(const nlohmann::json& value);
  // Reads the section from JSON text, as it travels inside a pipeline result's bytes.
  static Result<OutputSettings> from_json_text(std::string_view text);
  std::string diagnostic_text() const;
};

}  // namespace vantolin::core
