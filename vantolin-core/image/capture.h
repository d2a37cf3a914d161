// Cutting a region out of a captured RGBA8 picture and magnifying it within a size budget.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace vantolin::core {

struct CaptureOptions {
  std::optional<double> x, y;   // the region's top-left corner in source pixels (0)
  std::optional<double> w, h;   // its size (to the right and bottom edges)
  std::optional<double> scale;  // whole-number magnification (1)
  std::optional<double> max;    // the budget: the output's longest side (768, at least 16)
};

struct CaptureRegion {
  std::vector<std::uint8_t> pixels;  // RGBA8, rows from the top
  std::uint64_t width = 0;
  std::uint64_t height = 0;
  std::uint64_t x = 0;  // the region actually taken, in source pixels
  std::uint64_t y = 0;
  std::uint64_t region_width = 0;
  std::uint64_t region_height = 0;
  std::uint64_t scale = 1;
  bool capped = false;  // the region was cut down around its centre to fit the budget
};

// Never fails; pixels must hold width x height RGBA8 pixels. A region too large for the budget is
// cut around its centre, never shrunk, and the factor never exceeds the budget, so neither output
// side does.
CaptureRegion crop_scale_capture(std::span<const std::uint8_t> pixels, std::uint64_t width, std::uint64_t height,
                                 const CaptureOptions& options);

}  // namespace vantolin::core
