// What the settings rows leave in the Images workspace for it to carry out: the planes of a
// channel combine, a split or combine asked for, and a new exposure for a float source's view.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <variant>

#include "vantolin-core/io/hdr_image.h"

namespace vantolin::ui {

// One output channel of a combine: a channel of an open image, or a constant.
struct CombinePlane {
  std::optional<std::uint64_t> image;  // none: every pixel is `constant`
  std::uint8_t channel = 0;            // 0 R, 1 G, 2 B, 3 A of that image
  std::uint8_t constant = 0;
};

// R, G, B, A in that order; a fresh workspace takes R, G, B, A of nothing, opaque.
using CombinePlanes = std::array<CombinePlane, 4>;
inline constexpr CombinePlanes kInitialCombinePlanes{
    CombinePlane{std::nullopt, 0, 0}, CombinePlane{std::nullopt, 1, 0}, CombinePlane{std::nullopt, 2, 0},
    CombinePlane{std::nullopt, 3, 255}};

struct SplitChannels {
  std::uint64_t image = 0;
};
struct CombineChannels {};
using ChannelAction = std::variant<SplitChannels, CombineChannels>;

struct ExposureRequest {
  std::uint64_t image = 0;
  float exposure = 0;  // EV
};

// The brightest red, green or blue of a float image, kept for the image it was found in: the
// pixels of an opened float image never change, and a full scan of a large one costs a frame.
struct HdrPeakMemo {
  std::weak_ptr<const core::HdrImage> image;
  float peak = 0;
};

}  // namespace vantolin::ui
