// The Images workspace as a new application starts with it, and the settings images start with.
#include "vantolin-ui/images/workspace.h"

#include <utility>

#include "vantolin-core/image/pipeline/whole_image.h"

namespace vantolin::ui {

// Starts the workspace with a single unchanged group, "images", and works out what each image
// begins with from its group's settings. An image's own size and imported palette are laid over a
// copy of those settings, so the group itself stays as it was. The lookups below read an entry or
// find it by id, and change nothing.
ImagesWorkspace::ImagesWorkspace(PipelineRemote remote) : pipeline(std::move(remote)) {
  groups.emplace("images", SettingsGroup{group_default_settings(), false});
}

core::Settings group_default_settings() {
  core::Settings settings;
  settings.adjust.enabled = false;
  settings.palette.enabled = false;
  settings.crop.enabled = false;
  settings.resize.enabled = false;
  settings.output.format = core::OutputFormat::Source;
  return settings;
}

core::Settings settings_for_image(const core::Settings& group, std::uint32_t width, std::uint32_t height,
                                  std::optional<std::span<const std::uint8_t>> source_palette) {
  const core::Settings suggested = core::settings_for_palette(width, height, source_palette);
  core::Settings settings = group;
  // With resize off the size still follows the image: a 640 × 480 image gets 640 and 480 whatever
  // the group holds. With resize on, the group's size stays.
  if (!settings.resize.enabled) {
    settings.resize.width = width;
    settings.resize.height = height;
  }
  // An imported palette wins even over a group whose palette is off; palette settings not assigned
  // here keep the group's values.
  if (suggested.palette.source == core::PaletteSource::Imported) {
    settings.palette.enabled = true;
    settings.palette.source = core::PaletteSource::Imported;
    settings.palette.size = suggested.palette.size;
    settings.palette.fixedColors = suggested.palette.fixedColors;
    settings.alpha.mode = suggested.alpha.mode;
  }
  return settings;
}

std::optional<bool> source_webp_lossless(const ImageEntry& entry) {
  if (entry.source_info.format != core::ImageFormat::Webp) return std::nullopt;
  return entry.source_info.webp_lossless;
}

std::uint64_t source_file_size(const ImageEntry& entry) {
  // Tested first, because file_bytes of a float source holds the PNG view and would give that
  // view's size.
  if (entry.float_file) return entry.float_file->second;
  return entry.file_bytes ? entry.file_bytes->size() : 0;
}

std::string source_format_name(const ImageEntry& entry) {
  if (entry.float_file) return std::string(entry.float_file->first);
  return std::string(core::image_format_name(entry.source_info.format));
}

std::string_view backdrop_text(Backdrop backdrop) {
  switch (backdrop) {
    case Backdrop::Checker: return "checker";
    case Backdrop::Black: return "black";
    case Backdrop::White: return "white";
    case Backdrop::Magenta: return "magenta";
  }
  return "checker";
}

const ImageEntry* find_image(const ImagesWorkspace& images, std::uint64_t id) {
  for (const ImageEntry& entry : images.entries)
    if (entry.id == id) return &entry;
  return nullptr;
}

ImageEntry* find_image(ImagesWorkspace& images, std::uint64_t id) {
  // as_const selects the const overload; without it this would call itself forever. The pointer is
  // into `entries`, so adding or removing images can invalidate it.
  return const_cast<ImageEntry*>(find_image(std::as_const(images), id));
}

}  // namespace vantolin::ui
