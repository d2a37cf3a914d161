// The save format of an image and the test for writing its file as it is.
#include "vantolin-ui/images/save_format.h"

namespace vantolin::ui {

std::optional<core::ImageFormat> named_image_format(core::OutputFormat format) {
  switch (format) {
    case core::OutputFormat::Png: return core::ImageFormat::Png;
    case core::OutputFormat::Tga: return core::ImageFormat::Tga;
    case core::OutputFormat::Jpeg: return core::ImageFormat::Jpeg;
    case core::OutputFormat::Webp: return core::ImageFormat::Webp;
    case core::OutputFormat::Zorb: return core::ImageFormat::Zorb;
    case core::OutputFormat::Source: break;
  }
  return std::nullopt;
}

// The reverse of named_image_format for the five file formats; it never gives Source.
core::OutputFormat output_format_for(core::ImageFormat format) {
  switch (format) {
    case core::ImageFormat::Png: return core::OutputFormat::Png;
    case core::ImageFormat::Tga: return core::OutputFormat::Tga;
    case core::ImageFormat::Jpeg: return core::OutputFormat::Jpeg;
    case core::ImageFormat::Webp: return core::OutputFormat::Webp;
    case core::ImageFormat::Zorb: return core::OutputFormat::Zorb;
  }
  // Reached only by a value outside the enumerators.
  return core::OutputFormat::Png;
}

core::ImageFormat save_format(const ImageEntry& entry) {
  const core::Settings& s = entry.settings;
  // A grey field overrides the chosen output format: WebP output with Grey8 saves as PNG. Other
  // field outputs follow the output format as usual.
  if (s.sdf.enabled && (s.sdf.output == core::SdfOutput::Grey8 || s.sdf.output == core::SdfOutput::Grey16))
    return core::ImageFormat::Png;
  // Source gives no named format, so a TGA image with Source output saves as TGA.
  return named_image_format(s.output.format).value_or(entry.source_info.format);
}

bool writes_as_is(const ImagesWorkspace& images, const ImageEntry& entry) {
  const auto group = images.groups.find(entry.group);
  const bool changed = group != images.groups.end() && group->second.changed;
  // A PNG image with PNG or Source output in an unchanged group passes; choosing WebP output, or a
  // changed group, means the image has to be encoded.
  return !changed && save_format(entry) == entry.source_info.format;
}

}  // namespace vantolin::ui
