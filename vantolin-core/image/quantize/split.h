// Box split of a weighted colour histogram into palette colours, and k-means refinement.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "vantolin-core/image/quantize/histogram.h"

namespace vantolin::core {

struct ColourBox {
  // The same colours four times, list j sorted by coordinate j, ties by colour index.
  std::array<std::vector<std::uint32_t>, 4> orders;
  double weight = 0;
  std::array<double, 4> mean{};
  double sse = 0;
  int axis = 0;  // widest extent, alpha scaled by the square root of alpha_weight
};

ColourBox box_stats(std::array<std::vector<std::uint32_t>, 4> orders, const ColourHistogram& histogram,
                    double alpha_weight);

// At most `target` colours, one per box in box-list order; the histogram's own colours
// when it has no more than `target`.
std::vector<std::uint8_t> split_boxes(const ColourHistogram& histogram, std::size_t target, PaletteMethod method,
                                      PaletteSpace space, double alpha_weight);

// k-means passes; the first `fixed` entries come back unchanged, the count never changes.
std::vector<std::uint8_t> refine_palette(std::span<const std::uint8_t> palette, const ColourHistogram& histogram,
                                         PaletteSpace space, double alpha_weight, int passes, std::size_t fixed);

}  // namespace vantolin::core
