// The Sheets workspace state: packing the loose images of Images into one sprite sheet, and
// splitting a sheet open in Images into pieces; each re-run only when its change key moves.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "foundation/result.h"
#include "vantolin-core/common/log.h"
#include "vantolin-core/image/sheet/pack.h"
#include "vantolin-core/image/sheet/pack_settings.h"
#include "vantolin-core/image/sheet_split/split.h"
#include "vantolin-core/image/sheet_split/split_settings.h"
#include "vantolin-ui/textures/texture_slot.h"
#include "vantolin-ui/widgets/texture_view.h"

namespace vantolin::core {
class ImageCodecs;
}

namespace vantolin::ui {

using core::PackSettings;
using core::SplitMode;
using core::SplitSettings;

struct ImagesWorkspace;

enum class SheetsMode : std::uint8_t { Pack, Split };

struct SheetsWorkspace {
  SheetsMode mode = SheetsMode::Pack;
  bool outlines = true;
  PackSettings pack;
  SplitSettings split;
  std::set<std::uint64_t> excluded;  // loose images left out by the user or by a split
  std::optional<std::uint64_t> split_source;
  std::optional<std::uint64_t> pack_key;
  std::optional<std::uint64_t> split_key;
  std::optional<core::PackedSheet> sheet;
  std::size_t sheet_data_bytes = 0;         // the length of the sheet's JSON data, measured when it packs
  std::optional<std::string> pack_error;    // while set there is no sheet
  std::vector<core::FrameRect> frames;      // the pieces found in the split source
  std::vector<ViewOutline> frame_outlines;  // the same pieces as the view outlines them, made with `frames`
  TextureSlot pack_texture, overflow_texture, split_texture;
  TextureViewState pack_view, split_view;

  // Packs again when the key over the settings and the included loose images moved; waits (false,
  // the old sheet kept) while an included image is still being made. True when it packed.
  bool refresh_pack(const ImagesWorkspace& images, core::MessageLog& log);
  // Finds the pieces again when the split settings or the source's content moved.
  void refresh_split(const ImagesWorkspace& images);
  // Opens every piece in Images as a loose image; the sheet becomes the split source and leaves
  // the pack. The new ids, or why nothing (more) was opened.
  core::Result<std::vector<std::uint64_t>> run_split(ImagesWorkspace& images, const core::ImageCodecs& codecs,
                                                     core::MessageLog& log);
  // Puts the sheet into Images as "sheet.png": the same image again while it is open, its
  // settings kept. Its id, or why not.
  core::Result<std::uint64_t> send_to_images(ImagesWorkspace& images, const core::ImageCodecs& codecs,
                                             core::MessageLog& log);
};

}  // namespace vantolin::ui
