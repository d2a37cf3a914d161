// Channel split and combine over the images' source pixels, before any setting of the pipeline.
#include "vantolin-ui/images/channel_ops.h"

#include <algorithm>
#include <optional>

#include "vantolin-core/image/channels.h"
#include "vantolin-ui/images/output_names.h"
#include "vantolin-ui/images/replace_content.h"

namespace vantolin::ui {

namespace {

// Splits one open image into four grey images, and builds a new image from four slots that are
// each a constant or a channel of an open image. Both ways find their entries by id, hand the
// source pixels to the core channel functions and open the result with open_rgba_as_png. Opening
// adds to the same workspace the entries were read from, so whatever is needed from an entry is
// taken out first. combine_image_channels is given its name as an argument; combined_image_name
// derives one from the same request.
std::string size_text(PixelSize size) { return std::to_string(size.width) + "×" + std::to_string(size.height); }

// The span only borrows: the entry's shared buffer has to outlive it. An entry without source
// pixels gives an empty span.
std::span<const std::uint8_t> pixels_of(const ImageEntry& entry) {
  return entry.source_pixels ? std::span<const std::uint8_t>(*entry.source_pixels) : std::span<const std::uint8_t>();
}

}  // namespace

core::Result<std::array<std::uint64_t, 4>> split_image_channels(ImagesWorkspace& images, std::uint64_t id,
                                                                const core::ImageCodecs& codecs,
                                                                core::MessageLog& log) {
  // This pointer is good only until the first image is opened, so the stem, the size and the grey
  // pixels are all taken from it before the loop.
  const ImageEntry* entry = find_image(images, id);
  if (entry == nullptr) return core::fail("That image is not loaded.");
  const std::string stem = file_stem(entry->name).value_or("image");
  const PixelSize size = entry->size;
  // Copied out: opening the first grey image may move the entries.
  const std::array<std::vector<std::uint8_t>, 4> greys = core::split_channels(pixels_of(*entry));
  std::array<std::uint64_t, 4> ids{};
  static constexpr const char* kLetters[] = {"r", "g", "b", "a"};
  // One index serves the letters, the greys and the ids: with the stem "photo", c = 0 opens
  // "photo.r.png" and c = 3 opens "photo.a.png".
  for (std::size_t c = 0; c < 4; ++c) {
    core::Result<std::uint64_t> opened =
        open_rgba_as_png(images, stem + "." + kLetters[c] + ".png", greys[c], size.width, size.height, codecs, log);
    // The caller gets the error alone here, without the ids of the channels already opened.
    if (!opened) return core::fail(opened.error());
    ids[c] = *opened;
  }
  log.push(core::LogLevel::Info, "Split " + stem + " into four channels: " + stem + ".r … " + stem + ".a, grey PNGs.");
  return ids;
}

std::string combined_image_name(const ImagesWorkspace& images, const CombineRequest& request) {
  std::string stem = "image";
  for (const CombineSlot& slot : request.slots) {
    // Constants have no name to lend, and an image slot whose id is no longer found is passed over
    // for the next one. With no image found, the stem stays "image".
    if (!slot.is_image) continue;
    if (const ImageEntry* entry = find_image(images, slot.image)) {
      stem = file_stem(entry->name).value_or("");
      break;
    }
  }
  for (std::string_view ending : {".r", ".g", ".b", ".a"})
    if (stem.ends_with(ending)) {
      // One ending at most is dropped: "photo.r" gives "photo.combined.png", while "a.r.g" loses
      // only ".g" and gives "a.r.combined.png".
      stem.resize(stem.size() - ending.size());
      break;
    }
  return stem + ".combined.png";
}

core::Result<std::uint64_t> combine_image_channels(ImagesWorkspace& images, const CombineRequest& request,
                                                   const std::string& name, const core::ImageCodecs& codecs,
                                                   core::MessageLog& log) {
  // Stays empty until the first image slot sets it; later image slots are compared with it, and
  // constants fit any size.
  std::optional<PixelSize> size;
  std::array<core::ChannelInput, 4> inputs;
  std::vector<SharedBytes> kept;  // the sources stay alive while the entries may move
  for (std::size_t c = 0; c < 4; ++c) {
    const CombineSlot& slot = request.slots[c];
    if (!slot.is_image) {
      inputs[c] = core::ChannelInput::of_constant(slot.constant);
      continue;
    }
    const ImageEntry* entry = find_image(images, slot.image);
    if (entry == nullptr) return core::fail("A combine input is no longer loaded.");
    if (!size) {
      size = entry->size;
    } else if (entry->size.width != size->width || entry->size.height != size->height) {
      return core::fail(entry->name + " is " + size_text(entry->size) + ", the others " + size_text(*size) +
                        ": every image combined must be the same size.");
    }
    // The input made next holds a plain view of these pixels, so this shared reference is what
    // keeps the buffer alive behind it.
    kept.push_back(entry->source_pixels);
    // The channel is capped before the cast: 7 becomes 3, so no value above 3 reaches the enum.
    inputs[c] = core::ChannelInput::of_image(pixels_of(*entry),
                                             static_cast<core::ChannelSource>(std::min<std::uint8_t>(slot.channel, 3)));
  }
  if (!size) return core::fail("Choose at least one image to combine: constants alone have no size.");
  core::Result<std::vector<std::uint8_t>> rgba =
      core::combine_channels(inputs[0], inputs[1], inputs[2], inputs[3], size->width, size->height);
  if (!rgba) return core::fail(rgba.error());
  core::Result<std::uint64_t> opened = open_rgba_as_png(images, name, *rgba, size->width, size->height, codecs, log);
  if (!opened) return core::fail(opened.error());
  log.push(core::LogLevel::Info, "Combined " + name + ", " + size_text(*size) + ".");
  return *opened;
}

}  // namespace vantolin::ui
