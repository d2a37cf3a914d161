// The settings of the sprite-sheet packer, fields in the order of their keys.
#pragma once

#include <cstdint>

namespace vantolin::core {

struct PackSettings {
  std::uint32_t maxSize = 2048;  // each side at most this (0 counts as 1)
  bool powerOfTwo = false;
  bool square = false;
  std::uint32_t margin = 0;   // transparent pixels between the sprites and the sheet's edges
  std::uint32_t padding = 0;  // transparent pixels between sprites
  std::uint32_t extrude = 0;  // edge pixels repeated outwards around each sprite
  bool rotate90 = false;      // a sprite may be stored a quarter turn clockwise
  bool trim = true;
  std::uint8_t alphaThreshold = 0;  // alpha at or below it counts as transparent
  double scale = 100;               // per cent
  std::uint32_t spriteMax = 0;      // longest side after scaling, 0 for no cap
  bool rotateFree = false;          // turn each sprite to its smallest footprint

  bool operator==(const PackSettings&) const = default;
};

}  // namespace vantolin::core
