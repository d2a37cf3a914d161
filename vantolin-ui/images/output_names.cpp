// File names of saved and exported images.
#include "vantolin-ui/images/output_names.h"

#include <algorithm>
#include <filesystem>

#include "foundation/ascii.h"

namespace vantolin::ui {

namespace {

// Builds file names for written images from a stem and a format's extension, and keeps them
// distinct within one export. file_stem drops the folders and leaves the extension to
// stem_of_file_name; unique_export_name tries numbered names against those already chosen. Names
// are compared in lower case, so "A.png" and "a.png" clash, as they would on a file system that
// ignores case.
bool taken(std::string_view name, std::span<const ExportFile> chosen) {
  return std::any_of(chosen.begin(), chosen.end(),
                     [&](const ExportFile& file) { return core::ascii_lower(file.name) == core::ascii_lower(name); });
}

}  // namespace

std::string_view image_format_extension(core::ImageFormat format) {
  switch (format) {
    case core::ImageFormat::Png: return ".png";
    case core::ImageFormat::Tga: return ".tga";
    case core::ImageFormat::Jpeg: return ".jpg";
    case core::ImageFormat::Webp: return ".webp";
    case core::ImageFormat::Zorb: return ".zorb";
  }
  return ".png";
}

std::string stem_of_file_name(std::string_view file_name) {
  const std::size_t dot = file_name.rfind('.');
  // Only the last extension goes: "a.tar.gz" gives "a.tar", while ".hidden" stays whole.
  if (dot == std::string_view::npos || dot == 0 || file_name == "..") return std::string(file_name);
  return std::string(file_name.substr(0, dot));
}

std::optional<std::string> file_stem(std::string_view name) {
  const std::string file_name = std::filesystem::path(std::string(name)).filename().string();
  // A path that ends in a separator, such as "textures/", has an empty last component and so gives
  // no stem.
  if (file_name.empty() || file_name == "..") return std::nullopt;
  return stem_of_file_name(file_name);
}

std::string output_file_name(const ImageEntry& entry, core::ImageFormat format) {
  return file_stem(entry.name).value_or("image") + std::string(image_format_extension(format));
}

std::string unique_export_name(std::string_view name, std::span<const ExportFile> chosen) {
  if (!taken(name, chosen)) return std::string(name);
  const std::size_t dot = name.rfind('.');
  const std::string_view stem = dot == std::string_view::npos ? name : name.substr(0, dot);
  const std::string_view extension = dot == std::string_view::npos ? std::string_view() : name.substr(dot);
  // With "a.png" and "A-2.PNG" chosen, "a.png" becomes "a-3.png". The loop ends because the chosen
  // names are finite and each n gives a new candidate.
  for (std::uint64_t n = 2;; ++n) {
    std::string candidate = std::string(stem) + "-" + std::to_string(n) + std::string(extension);
    if (!taken(candidate, chosen)) return candidate;
  }
}

}  // namespace vantolin::ui
