// The resize section of the image settings: target size, filter and edge treatment.
#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "foundation/result.h"
#include "vantolin-core/common/settings/enum_text.h"

namespace vantolin::core {

// Declares the filter and edge choices with their texts, and one plain record that holds them
// beside the target size and filter parameters. The record converts itself through the shared
// codec, which finds the enumeration texts in the EnumText tables.
enum class ResizeFilter : std::uint8_t { Nearest, Bilinear, Bicubic, Lanczos };
enum class ResizeEdge : std::uint8_t { Clamp, Wrap };

template <>
struct EnumText<ResizeFilter> {
  static constexpr std::string_view type = "ResizeFilter";
  static constexpr std::array<EnumName<ResizeFilter>, 4> names{{
      {ResizeFilter::Nearest, "nearest", "Nearest"},
      {ResizeFilter::Bilinear, "bilinear", "Bilinear"},
      {ResizeFilter::Bicubic, "bicubic", "Bicubic"},
      {ResizeFilter::Lanczos, "lanczos", "Lanczos"},
  }};
};

template <>
struct EnumText<ResizeEdge> {
  static constexpr std::string_view type = "ResizeEdge";
  static constexpr std::array<EnumName<ResizeEdge>, 2> names{{
      {ResizeEdge::Clamp, "clamp", "Clamp"},
      {ResizeEdge::Wrap, "wrap", "Wrap"},
  }};
};

struct ResizeSettings {
  bool enabled = false;
  // Width and height are doubles, so they take the float codec path; nothing in this record rounds
  // them or ties them together when lockAspect is set.
  double width = 256.0;
  double height = 256.0;
  bool lockAspect = true;
  ResizeFilter filter = ResizeFilter::Lanczos;
  double blend = 0.45;
  // Filter parameters are stored whichever filter is chosen, so switching filters does not discard
  // them.
  double lobes = 3.0;
  double cubicB = 0.0;
  double cubicC = 0.5;
  ResizeEdge edge = ResizeEdge::Clamp;
  bool linearLight = false;
  bool prefilter = true;
  bool deringAlpha = true;

  bool operator==(const ResizeSettings&) const = default;

  nlohmann::json to_json() const;
  static Result<ResizeSettings> from_json(const nlohmann::json& value);
  std::string diagnostic_text() const;
};

}  // namespace vantolin::core
