// Packing sprites into one sprite sheet: the sprites, the packed sheet and `pack_sheet`.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/result.h"
#include "vantolin-core/image/sheet/pack_settings.h"

namespace vantolin::core {

// A finished RGBA8 image to pack, read only; the caller owns the pixels.
struct SpriteInput {
  std::string_view name;
  std::span<const std::uint8_t> pixels;  // row-major, top row first, 4 bytes a pixel
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// A sprite on the sheet. Trim and source size are measured after the free turn and the scale,
// before the quarter turn.
struct PlacedSprite {
  std::string name;  // the file stem of the given name
  std::uint32_t trim_x = 0;
  std::uint32_t trim_y = 0;
  std::uint32_t source_width = 0;
  std::uint32_t source_height = 0;
  std::uint32_t x = 0;  // top-left pixel on the sheet
  std::uint32_t y = 0;
  std::uint32_t width = 0;  // size on the sheet, swapped when turned
  std::uint32_t height = 0;
  std::int32_t angle = 0;  // the free turn, whole degrees clockwise
  bool turned = false;     // stored a quarter turn clockwise

  bool operator==(const PlacedSprite&) const = default;
};

// One input sprite: on the sheet (its index in `placed`) or left out.
struct SheetSlot {
  bool placed = false;
  std::size_t index = 0;  // into `placed`; meaningless when left out

  bool operator==(const SheetSlot&) const = default;
};

// A sprite that did not fit: its prepared pixels (turned, scaled and trimmed).
struct LeftOutSprite {
  std::string name;
  std::vector<std::uint8_t> pixels;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

struct PackedSheet {
  std::vector<std::uint8_t> pixels;  // width × height RGBA8
  std::vector<PlacedSprite> placed;  // in input order
  std::vector<SheetSlot> slots;      // one per input sprite, in input order
  std::vector<LeftOutSprite> left_out;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// Prepares every sprite and places them by max-rects into the smallest sheet within the
// settings' size limit. Sprites that cannot fit are listed in `left_out`, not failed.
Result<PackedSheet> pack_sheet(std::span<const SpriteInput> sprites, const PackSettings& settings);

}  // namespace vantolin::core
