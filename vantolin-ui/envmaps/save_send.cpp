// The EnvMaps result out of the workspace: its file name, Send to Images, saving by extension and
// through the save dialog.
#include <new>
#include <string>

#include "vantolin-core/image/colour/hdr_view.h"
#include "vantolin-core/image/encode/codecs.h"
#include "vantolin-core/image/io/hdr.h"
#include "vantolin-core/image/io/png_writer.h"
#include "vantolin-ui/envmaps/workspace.h"
#include "vantolin-ui/images/replace_content.h"
#include "vantolin-ui/images/source_file.h"
#include "vantolin-ui/images/workspace.h"
#include "vantolin-ui/host/host.h"
#include "vantolin-ui/host/write_failure.h"

namespace vantolin::ui {

namespace {

// Trailing slashes are dropped first, so "maps/sky/" gives "sky". The size test stops at a lone
// "/", which then gives an empty name.
std::string_view last_component(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Only the last extension goes: "studio.old.hdr" becomes "studio.old". A leading dot starts no
// extension, so ".studio" stays whole. Names that stand for a directory give an empty stem.
std::string name_stem(std::string_view name) {
  const std::string_view component = last_component(name);
  if (component.empty() || component == "." || component == ".." || component == "/") return {};
  const std::size_t dot = component.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return std::string(component);
  return std::string(component.substr(0, dot));
}

// Lowered by hand for ASCII letters, independent of the locale, so "Sky.HDR" is matched as "hdr".
// A name such as ".hdr" has no extension.
std::string path_extension(std::string_view path) {
  const std::string_view component = last_component(path);
  const std::size_t dot = component.rfind('.');
  if (component == ".." || dot == std::string_view::npos || dot == 0) return {};
  std::string extension(component.substr(dot + 1));
  for (char& c : extension)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return extension;
}

std::string size_text(const core::HdrImage& image) {
  return std::to_string(image.width) + "×" + std::to_string(image.height);
}

// The extension alone picks the format. The float formats get the result as it is, and only PNG,
// being 8-bit, has the exposure worked into its pixels.
core::Result<std::vector<std::uint8_t>> result_bytes(const core::HdrImage& result, std::string_view extension,
                                                     float exposure, const core::ImageCodecs& codecs) {
  if (extension == "hdr") return core::write_hdr(result);
  if (extension == "exr") return codecs.write_exr(result);
  if (extension == "png")
    return core::encodeRgba8(core::hdr_to_srgb8(result.data, exposure), result.width, result.height, 9);
  return core::fail("A result is saved as .hdr, .exr or .png, not ." + std::string(extension) + ".");
}

std::string_view format_name(std::string_view extension) { return extension == "exr" ? "OpenEXR" : "Radiance HDR"; }

}  // namespace

// Tells an empty Images workspace from one where nothing is selected, since the user must act
// differently in each case.
std::string EnvMapsWorkspace::nothing_to_convert_text(const ImagesWorkspace& images) {
  if (images.entries.empty()) return "Nothing to convert: open an environment map in Images.";
  return "Nothing to convert: no image is selected — choose one in the EnvMaps panel's Image box or select one in "
         "Images.";
}

// The input's stem is joined to the output projection's word, so "studio.hdr" saved as "exr"
// starts with "studio_" and ends in ".exr". Without an input the stem is "env".
std::string EnvMapsWorkspace::suggested_file_name(const ImagesWorkspace& images, std::string_view extension) const {
  const ImageEntry* entry = input(images);
  const std::string stem = entry ? name_stem(entry->name) : "env";
  return stem + "_" + std::string(core::projection_word(settings.to)) + "." + std::string(extension);
}

// Refreshes first, so what is sent matches the current settings and input even if the panel has
// not been drawn since they changed.
core::Result<std::uint64_t> EnvMapsWorkspace::send_to_images(ImagesWorkspace& images, const core::ImageCodecs& codecs,
                                                             core::MessageLog& log) {
  refresh(images);
  // The last conversion's error is the better answer when there is one. The general text covers
  // the case where nothing was ever tried.
  if (!result) return core::fail(error.value_or(nothing_to_convert_text(images)));
  const std::string name = suggested_file_name(images, "png");
  const ImageEntry* from = input(images);
  // The id is taken now because it is needed after the send, which is handed the whole Images
  // workspace. An id stays usable where a pointer into its entries might not.
  const std::optional<std::uint64_t> from_id = from ? std::optional(from->id) : std::nullopt;
  const bool is_float = from && from->hdr;
  // The 8-bit view, and for a float input a copy of the floats too, can each be gigabytes.
  std::vector<std::uint8_t> rgba;
  std::optional<core::HdrImage> floats;
  try {
    // Both large buffers are made before Images is touched, so running out of memory here leaves
    // it unchanged.
    rgba = core::hdr_to_srgb8(result->data, exposure);
    if (is_float) floats = *result;
  } catch (const std::bad_alloc&) {
    return core::fail("There is not enough memory to send " + name + " to Images.");
  }
  core::Result<std::uint64_t> id =
      send_rgba_to_images(images, sent, name, rgba, result->width, result->height, codecs, log);
  if (!id) return id;
  const std::string size = size_text(*result);
  // The floats can be attached only once the entry exists. They go with the same exposure as the
  // 8-bit pixels, so both show the same picture.
  if (floats) set_image_hdr_source(images, *id, std::move(*floats), "converted HDR", exposure);
  // Remembered and passed to the next send, along with that send's pixels.
  sent = *id;
  // Pins the input to the image that was converted. Unpinned, input() follows the selection, and
  // if that moved to the sent image the result would become its own source.
  source = from_id;
  log.push(core::LogLevel::Info,
           "Sent " + name + " to Images: " + std::string(core::projection_label(settings.to)) + " " + size + ".");
  return id;
}

// Everything that can be refused is checked before the write: a missing result, an unsupported
// extension, a failed encoding, and a target that is the input's own source file. Success returns
// the number of bytes written.
core::Result<std::uint64_t> EnvMapsWorkspace::save_to(std::string_view path, Host& host, ImagesWorkspace& images,
                                                      const core::ImageCodecs& codecs, core::MessageLog& log) {
  refresh(images);
  const std::string extension = path_extension(path);
  if (!result) return core::fail(error.value_or(nothing_to_convert_text(images)));
  core::Result<std::vector<std::uint8_t>> bytes = result_bytes(*result, extension, exposure, codecs);
  if (!bytes) return core::fail(bytes.error());
  const std::filesystem::path target{std::string(path)};
  // A result never takes the place of the map it was converted from.
  if (const ImageEntry* from = input(images); from && is_image_source_file(host, target, *from))
    return core::fail(could_not_write(target, kSourceFileReason));
  if (core::Result<void> written = host.write_file(target, *bytes); !written)
    return core::fail(could_not_write(target, written.error()));
  log.push(core::LogLevel::Info, "Saved " + std::string(path) + " — " +
                                     std::string(core::projection_label(settings.to)) + ", " +
                                     std::to_string(bytes->size()) + " bytes.");
  return std::uint64_t(bytes->size());
}

void EnvMapsWorkspace::request_save(Host& host, const ImagesWorkspace& images, std::string_view extension) {
  // The newest request replaces the pending id, so a late answer to an earlier dialog no longer
  // matches.
  pending_save = requests ? requests->issue(next_request_id) : ++next_request_id;
  // Kept because the reply brings back only a path, and the user may have typed a name without an
  // extension.
  pending_extension = std::string(extension);
  const std::string format(format_name(extension));
  host.show_dialog(dialog::SaveFile{"Save the result as " + format,
                                    suggested_file_name(images, extension),
                                    {FileFilter{format, {std::string(extension)}}},
                                    *pending_save});
}

void EnvMapsWorkspace::on_save_reply(std::uint64_t id, const std::optional<std::filesystem::path>& path, Host& host,
                                     ImagesWorkspace& images, const core::ImageCodecs& codecs, core::MessageLog& log) {
  // Also false to match when nothing is pending, since an empty optional equals no id.
  if (pending_save != id) return;
  pending_save.reset();
  // The pending state is cleared before the path is looked at, so a cancelled dialog leaves
  // nothing behind.
  const std::string extension = std::move(pending_extension);
  pending_extension.clear();
  if (!path) return;
  std::string chosen = path->string();
  const std::string_view name = last_component(chosen);
  // Searching from the second character ignores a leading dot: with "hdr" pending, "studio"
  // becomes "studio.hdr" and ".studio" becomes ".studio.hdr". A typed "studio.png" is kept and
  // saved as PNG. The view into chosen is not used after the append.
  if (name.find('.', 1) == std::string_view::npos) chosen += "." + extension;
  // A dialog reply has no caller waiting for an answer, so the failure goes to the log.
  if (core::Result<std::uint64_t> saved = save_to(chosen, host, images, codecs, log); !saved)
    log.push(core::LogLevel::Error, "EnvMaps: " + saved.error());
}

}  // namespace vantolin::ui
