// Sending the packed sheet to Images.
#include "vantolin-ui/sheets/send_sheet.h"

#include <string>
#include <memory>

#include "vantolin-core/image/io/png_writer.h"
#include "vantolin-ui/images/open_image.h"
#include "vantolin-ui/images/replace_content.h"
#include "vantolin-ui/sheets/workspace.h"
#include "vantolin-ui/sheets/members.h"

namespace vantolin::ui {

// Encodes the packed sheet as a PNG, puts it into Images and remembers it there. send_to_images
// checks that there is something to send and warns about sprites left out, then hands over to
// open_packed_sheet, which replaces the image of the last send or opens a new one. The sent_sheet
// record links one send to the next, and is written only once the image is in place.
core::Result<std::uint64_t> open_packed_sheet(ImagesWorkspace& images, const core::PackedSheet& sheet,
                                              const core::ImageCodecs& codecs, core::MessageLog& log) {
  core::Result<std::vector<std::uint8_t>> png = core::encodeRgba8(sheet.pixels, sheet.width, sheet.height, 6);
  if (!png) return core::fail(png.error());
  auto bytes = std::make_shared<const std::vector<std::uint8_t>>(std::move(*png));
  std::uint64_t id = 0;
  // A record alone is not enough: when its image can no longer be found, the sheet is opened anew.
  if (images.sent_sheet && find_image(images, images.sent_sheet->image_id)) {
    id = images.sent_sheet->image_id;
    core::Result<void> replaced = replace_image_bytes(images, id, bytes, codecs);
    if (!replaced) return core::fail(replaced.error());
  } else {
    images.groups.emplace("sheet", SettingsGroup{group_default_settings(), false});  // kept when it exists
    const std::optional<std::uint64_t> opened =
        add_image(images, "sheet.png", std::nullopt, bytes, "sheet", std::nullopt, codecs, log);
    if (!opened) return core::fail("the sheet could not be opened");
    id = *opened;
  }
  // Written on both paths, so that the placements and size describe the bytes just stored.
  images.sent_sheet = SentSheet{sheet.placed, id, sheet.width, sheet.height};
  images.selection = id;
  return id;
}

core::Result<std::uint64_t> SheetsWorkspace::send_to_images(ImagesWorkspace& images, const core::ImageCodecs& codecs,
                                                            core::MessageLog& log) {
  if (!sheet) return core::fail(pack_error.value_or("Nothing packed yet."));
  // A pack can succeed with nothing placed, so having a sheet does not yet mean there is an image
  // worth sending.
  if (sheet->placed.empty())
    return core::fail("No sprite fits in " + std::to_string(pack.maxSize) + "×" + std::to_string(pack.maxSize) +
                      ": raise the max size, or lower the sprites' scale.");
  // Left-out sprites do not stop the send; the log names them.
  if (!sheet->left_out.empty())
    log.push(core::LogLevel::Warning, "Sheets: sent without " + std::to_string(sheet->left_out.size()) +
                                          " sprite(s) over the budget: " + sheet_member_names(*sheet) + ".");
  core::Result<std::uint64_t> id = open_packed_sheet(images, *sheet, codecs, log);
  if (!id) return id;
  log.push(core::LogLevel::Info, "Sent the sheet to Images: " + std::to_string(sheet->placed.size()) + " sprites in " +
                                     std::to_string(sheet->width) + "×" + std::to_string(sheet->height) + ".");
  return id;
}

}  // namespace vantolin::ui
