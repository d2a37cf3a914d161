// The distance field as a greyscale PNG: building it, writing it and the save dialog.
#include "vantolin-core/image/sdf/sdf_texture.h"
#include "vantolin-ui/images/source_file.h"
#include "vantolin-ui/images/workspace.h"
#include "vantolin-ui/host/host.h"
#include "vantolin-ui/host/write_failure.h"
#include "vantolin-ui/sdf/workspace.h"

namespace vantolin::ui {

std::string sdf_png_name(std::string_view image_name) {
  const std::size_t dot = image_name.rfind('.');
  // Only the last extension goes, and a leading dot is not one: "a.b.png" gives "a.b.sdf.png",
  // ".photo" gives ".photo.sdf.png".
  const std::string_view stem = dot == std::string_view::npos || dot == 0 ? image_name : image_name.substr(0, dot);
  return std::string(stem) + ".sdf.png";
}

// Generates the PNG from the image's pixels and settings each time, without using the field that
// refresh keeps, so it needs no refresh first.
core::Result<SdfPng> SdfWorkspace::build_png(const ImagesWorkspace& images) const {
  const ImageEntry* image = resolve_source(images);
  if (!image) return core::fail(no_image_text(images));
  const SdfSettings& settings = image->settings.sdf;
  if (settings.output == SdfOutput::Plane)
    return core::fail("The output is a ZORB SDF plane: it ships with the image — save the image from Images as ZORB.");
  // Static, so the reference below has an empty vector to bind to when the image holds no pixels;
  // generate_sdf then gets the empty input.
  static const std::vector<std::uint8_t> kNoPixels;
  const std::vector<std::uint8_t>& pixels = image->source_pixels ? *image->source_pixels : kNoPixels;
  core::Result<core::GeneratedSdf> made = core::generate_sdf(pixels, image->size.width, image->size.height, settings);
  if (!made) return core::fail(made.error());
  return SdfPng{std::move(made->png), sdf_png_name(image->name)};
}

core::Result<std::uint64_t> SdfWorkspace::write_png(const std::filesystem::path& path, Host& host,
                                                    const ImagesWorkspace& images, core::MessageLog& log) const {
  core::Result<SdfPng> png = build_png(images);
  if (!png) return core::fail(png.error());
  // A field never takes the place of the image it was measured from.
  if (const ImageEntry* image = resolve_source(images); image && is_image_source_file(host, path, *image))
    return core::fail(could_not_write(path, kSourceFileReason));
  if (core::Result<void> written = host.write_file(path, png->bytes); !written)
    return core::fail(could_not_write(path, written.error()));
  log.push(core::LogLevel::Info, "Saved " + path.string() + " — SDF, " + std::to_string(png->bytes.size()) + " bytes.");
  return png->bytes.size();
}

void SdfWorkspace::request_save(Host& host, const ImagesWorkspace& images) {
  // This build only supplies the suggested name. If it fails the dialog still opens, and
  // write_png, which builds again on the reply, reports the error then.
  core::Result<SdfPng> png = build_png(images);
  const std::string name = png ? png->file_name : "sdf.png";
  // A newer request replaces the pending id, so the answer to an earlier dialog no longer matches
  // and is dropped.
  pending_save = requests ? requests->issue(next_request_id) : ++next_request_id;
  host.show_dialog(dialog::SaveFile{"Save the SDF as PNG", name, {FileFilter{"PNG", {"png"}}}, *pending_save});
}

void SdfWorkspace::on_save_reply(std::uint64_t id, const std::optional<std::filesystem::path>& path, Host& host,
                                 const ImagesWorkspace& images, core::MessageLog& log) {
  if (pending_save != id) return;
  // Cleared before the path is looked at, so a cancelled dialog ends the request too.
  pending_save.reset();
  if (!path) return;
  std::filesystem::path chosen = *path;
  const std::string name = chosen.filename().string();
  // The search starts at 1 so that a leading dot is not taken for an extension: "field" and
  // ".field" get ".png", "field.sdf" stays. This comes before write_png so that its source-file
  // check sees the final path.
  if (name.find('.', 1) == std::string::npos) chosen += ".png";
  if (core::Result<std::uint64_t> written = write_png(chosen, host, images, log); !written)
    log.push(core::LogLevel::Error, "SDF: " + written.error());
}

}  // namespace vantolin::ui
