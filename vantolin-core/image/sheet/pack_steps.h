// The steps inside `pack_sheet`: preparing a sprite, its smallest-footprint turn, the
// max-rects placement and the sheet size of a placement.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/result.h"
#include "vantolin-core/image/sheet/pack.h"

namespace vantolin::core::sheet_detail {

// The most pixels a scaled sprite may have: 2^28, 16384².
inline constexpr std::uint64_t kMaxSpritePixels = std::uint64_t(1) << 28;
// Sides of the sheet above this count as it; the sheet stays within kMaxSpritePixels.
inline constexpr std::uint32_t kMaxSheetSide = 16384;

struct PreparedSprite {
  std::string name;
  std::vector<std::uint8_t> pixels;
  std::uint32_t trim_x = 0;
  std::uint32_t trim_y = 0;
  std::uint32_t source_width = 0;  // after turning and scaling, before trimming
  std::uint32_t source_height = 0;
  std::uint32_t width = 0;  // after trimming
  std::uint32_t height = 0;
  std::int32_t angle = 0;
};

Result<PreparedSprite> prepare_sprite(const SpriteInput& sprite, const PackSettings& settings);

// The name without its folders and its last extension; "/" and "\" both separate.
std::string sprite_name_stem(std::string_view name);

// The whole-degree turn (−44..45) whose visible hull has the smallest axis-aligned footprint,
// or 0 when it saves no more than a tenth of it.
std::int32_t smallest_footprint_angle(std::span<const std::uint8_t> pixels, std::uint32_t width, std::uint32_t height,
                                      std::uint8_t alpha_threshold);

struct TurnedSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// The size `rotate_rgba_degrees` gives, without turning anything.
TurnedSize rotated_size(std::uint32_t width, std::uint32_t height, std::int32_t degrees);

struct RgbaImage {
  std::vector<std::uint8_t> pixels;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// The image turned clockwise by `degrees`, bilinear on premultiplied colour.
RgbaImage rotate_rgba_degrees(std::span<const std::uint8_t> pixels, std::uint32_t width, std::uint32_t height,
                              std::int32_t degrees);

// Sizes are 64-bit inside the packer so that huge padding or extrusion cannot wrap.
struct Box {
  std::uint64_t width = 0;
  std::uint64_t height = 0;
};

enum class PlaceState : std::uint8_t { Unplaced, Upright, Turned };

struct Placement {
  std::uint64_t x = 0;
  std::uint64_t y = 0;
  PlaceState state = PlaceState::Unplaced;
};

enum class PlaceMode : std::uint8_t { AllOrNothing, WhatFits };

// Asked after each placement with the placed boxes' right and bottom edges; true ends the call
// with no result (the caller knows the trial cannot win).
using GiveUp = std::function<bool(std::uint64_t right, std::uint64_t bottom)>;

// Best-short-side-fit max-rects: one placement per box; nothing in all-or-nothing mode when a
// box does not fit.
std::optional<std::vector<Placement>> maxrects_place(std::span<const Box> boxes, std::span<const std::size_t> order,
                                                     std::uint64_t bin_width, std::uint64_t bin_height, bool turns,
                                                     PlaceMode mode, const GiveUp* give_up = nullptr);

struct SheetSize {
  std::uint64_t width = 0;
  std::uint64_t height = 0;
};

SheetSize sheet_size_for(std::span<const Placement> placements, std::span<const Box> boxes,
                         const PackSettings& settings);

// The candidate sheet widths, ascending, without repeats.
std::vector<std::uint64_t> candidate_widths(std::span<const Box> boxes, const PackSettings& settings,
                                            std::uint64_t usable_side);

}  // namespace vantolin::core::sheet_detail
