// The settings record of a signed distance field: mask, measuring, spreads and output.
#pragma once

#include <cstdint>

namespace sdf {

enum class SdfOutput : std::uint8_t { Grey8, Grey16, Plane };
enum class SdfChannel : std::uint8_t { Alpha, Red, Green, Blue, Luma };
enum class SdfMask : std::uint8_t { Hard, Smooth };
enum class SdfMethod : std::uint8_t { Exact, Antialiased };
enum class SdfDownscale : std::uint8_t { Centre, Box, Tent };

// Plain data: the library reads it; the core owns its JSON and notation forms.
struct SdfSettings {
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

  bool operator==(const SdfSettings&) const = default;
};

}  // namespace sdf
