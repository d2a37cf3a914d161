// The packed sheet last sent from Sheets to Images, and its description at the size it is saved at.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "vantolin-core/image/sheet/pack.h"

namespace vantolin::ui {

// Which Images image shows the sheet, its sprites and its size when sent.
struct SentSheet {
  std::vector<core::PlacedSprite> entries;
  std::uint64_t image_id = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// The sheet's JSON description for an image `width` × `height`: every rectangle, trim offset and
// source size scaled to it (a turned sprite's own axes lie across the sheet's).
std::string sheet_json_for_size(const SentSheet& sheet, std::string_view image_name, std::uint32_t width,
                                std::uint32_t height);

}  // namespace vantolin::ui
