// Replacing the content of open images, and opening pixels sent by other workspaces.
#include "vantolin-ui/images/replace_content.h"

#include <memory>
#include <vector>

#include "vantolin-core/image/colour/hdr_view.h"
#include "vantolin-core/image/encode/painted.h"
#include "vantolin-core/image/image_source.h"
#include "vantolin-core/image/io/png_writer.h"
#include "vantolin-ui/images/open_image.h"
#include "vantolin-ui/images/pipeline_queue.h"

namespace vantolin::ui {

namespace {

// Moves the bytes into an immutable shared buffer, so an entry, a job and a pending save can hold
// the same content without copying it.
SharedBytes share(std::vector<std::uint8_t> bytes) {
  return std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
}

// An image whose group is missing starts from the default group settings.
core::Settings base_settings(const ImagesWorkspace& images, const ImageEntry& entry) {
  auto group = images.groups.find(entry.group);
  return group == images.groups.end() ? group_default_settings() : group->second.settings;
}

// Hands the texture over to the workspace's retired list and clears the entry's slot; nothing is
// freed here. An empty slot is left alone, so callers need not test first.
void retire(ImagesWorkspace& images, std::optional<Texture>& texture) {
  if (texture) images.retired_textures.push_back(*texture);
  texture.reset();
}

// The decoded content every replacement takes over; the counter moves only here, after decoding.
SharedBytes take_decoded(ImagesWorkspace& images, ImageEntry& entry, core::DecodedImage& image) {
  std::optional<std::span<const std::uint8_t>> palette;
  if (image.source.palette) palette = std::span<const std::uint8_t>(*image.source.palette);
  // `palette` is a view into image.source, so the settings have to be worked out before
  // image.source is moved into the entry below.
  entry.settings = settings_for_image(base_settings(images, entry), image.width, image.height, palette);
  SharedBytes pixels = share(std::move(image.rgba));
  entry.source_pixels = pixels;
  entry.size = {image.width, image.height};
  entry.source_info = std::move(image.source);
  // The counter belongs to the workspace, not to the image: if it stands at 7, this replacement
  // gets 8 and the next one, of whichever image, gets 9.
  entry.source_revision = ++images.source_revision;
  // The encoding and the summary state describe the old pixels, so they are dropped with them.
  entry.encoded.reset();
  entry.summary_due.reset();
  entry.summary_request.reset();
  return pixels;
}

// The image's name with the extension of `format`, so a headerless TGA decodes by its kind.
std::string name_as(const std::string& name, core::ImageFormat format) {
  // Indexed by the enumerator's value, so the order here has to match the order of
  // core::ImageFormat.
  static constexpr std::string_view kExtensions[] = {"png", "tga", "jpg", "webp", "zorb"};
  // Only the last extension is replaced: "a.b.png" as WebP becomes "a.b.webp". With no dot, rfind
  // gives npos and substr keeps the whole name, so "rock" as TGA becomes "rock.tga".
  const std::size_t dot = name.rfind('.');
  return name.substr(0, dot) + "." + std::string(kExtensions[static_cast<std::size_t>(format)]);
}

}  // namespace

core::Result<void> replace_image_bytes(ImagesWorkspace& images, std::uint64_t id, SharedBytes bytes,
                                       const core::ImageCodecs& codecs) {
  ImageEntry* entry = find_image(images, id);
  if (!entry) return core::fail("that image is no longer open");
  // A null buffer becomes an empty one, so the dereference below is valid and the decoder decides
  // what to make of no bytes.
  if (!bytes) bytes = share({});
  // Decoding comes before the entry is touched, so a failure returns with the image exactly as it
  // was.
  core::Result<core::DecodedImage> decoded = core::decode_image_bytes(*bytes, entry->name, codecs);
  if (!decoded) return core::fail(decoded.error());
  retire(images, entry->before_texture);
  retire(images, entry->painted_texture);
  SharedBytes pixels = take_decoded(images, *entry, *decoded);
  // With painted_bytes cleared as well, save_selected_image offers these file bytes again and not
  // an earlier painted source.
  entry->file_bytes = std::move(bytes);
  entry->painted_bytes.reset();
  entry->before_pixels.reset();
  // New content bakes again: the old maps' key would block the bake while the worker holds none.
  entry->baked_maps.reset();
  // The new source goes out before the Run is queued, so the Run works on these pixels. If another
  // Run is still out, queue_image_job holds the new one back, but the source has already been
  // sent.
  send_image_job(images.pipeline, SetSourceJob{id, pixels, entry->size.width, entry->size.height, std::nullopt});
  queue_image_job(images, id);
  return core::ok();
}

core::Result<std::uint64_t> replace_image_source(ImagesWorkspace& images, std::uint64_t id, SharedBytes bytes,
                                                 core::ImageFormat format, bool keep_before,
                                                 const core::ImageCodecs& codecs) {
  ImageEntry* entry = find_image(images, id);
  if (!entry) return core::fail("that image is no longer open in Images");
  if (!bytes) bytes = share({});
  // The bytes may be in another format than the image's name says, so they are decoded under a
  // name that fits `format`. The entry keeps its own name.
  core::Result<core::DecodedImage> decoded = core::decode_image_bytes(*bytes, name_as(entry->name, format), codecs);
  if (!decoded) return core::fail(decoded.error());
  if (keep_before) {
    // Has to happen before take_decoded replaces source_pixels. Only the first replacement fills
    // it: going from A to B to C with `keep_before` leaves A in place.
    if (!entry->before_pixels) entry->before_pixels = entry->source_pixels;
  } else {
    entry->before_pixels.reset();
    retire(images, entry->before_texture);
  }
  retire(images, entry->painted_texture);
  // Copied out now, because take_decoded moves decoded->source into the entry. The plane then
  // travels with the source job.
  std::optional<zorb::SdfPlane> plane = decoded->source.sdf;
  SharedBytes pixels = take_decoded(images, *entry, *decoded);
  // file_bytes stays as it was; a non-null painted_bytes is what save_selected_image takes as the
  // sign of a painted source.
  entry->painted_bytes = std::move(bytes);
  send_image_job(images.pipeline, SetSourceJob{id, pixels, entry->size.width, entry->size.height, std::move(plane)});
  // Unlike replace_image_bytes, this keeps the baked maps, so they are sent again after the new
  // source and ahead of the Run that uses it.
  if (entry->baked_maps)
    send_image_job(images.pipeline,
                   SetBakedMapsJob{id, entry->baked_maps->ao, entry->baked_maps->key, entry->baked_maps->zenith});
  queue_image_job(images, id);
  return entry->source_revision;
}

core::Result<std::uint64_t> apply_painted_pixels(ImagesWorkspace& images, std::uint64_t id,
                                                 std::span<const std::uint8_t> rgba, std::uint32_t width,
                                                 std::uint32_t height, bool keep_before,
                                                 const core::ImageCodecs& codecs) {
  const ImageEntry* entry = find_image(images, id);
  if (!entry) return core::fail("that image is no longer open in Images");
  // The encoder reports the format it chose, and that format, not the image's name, decides how
  // the bytes are decoded next.
  core::Result<core::PaintedImage> painted = core::encode_painted_image(entry->source_info, rgba, width, height);
  if (!painted) return core::fail(painted.error());
  // The painted pixels go through a full encode and decode, so the image shows what the encoded
  // bytes really hold, not the raw input.
  return replace_image_source(images, id, share(std::move(painted->bytes)), painted->format, keep_before, codecs);
}

void set_image_hdr_source(ImagesWorkspace& images, std::uint64_t id, core::HdrImage hdr, std::string_view kind,
                          float exposure) {
  ImageEntry* entry = find_image(images, id);
  if (!entry) return;
  entry->hdr = std::make_shared<const core::HdrImage>(std::move(hdr));
  // Any kind other than the two known ones becomes "converted HDR". The text stored comes from a
  // literal, so the entry does not depend on the lifetime of `kind`.
  entry->float_kind = kind == "Radiance HDR" ? "Radiance HDR" : kind == "OpenEXR" ? "OpenEXR" : "converted HDR";
  entry->exposure = exposure;
}

core::Result<void> convert_hdr_image(ImagesWorkspace& images, std::uint64_t id, float exposure,
                                     const core::ImageCodecs& codecs) {
  const ImageEntry* entry = find_image(images, id);
  if (!entry || !entry->hdr) return core::fail("That image is not HDR.");
  // Holds its own share of the float pixels, so they stay alive while the entry is being replaced.
  const std::shared_ptr<const core::HdrImage> hdr = entry->hdr;
  const std::vector<std::uint8_t> view = core::hdr_to_srgb8(hdr->data, exposure);
  core::Result<std::vector<std::uint8_t>> png = core::encodeRgba8(view, hdr->width, hdr->height, 1);
  if (!png) return core::fail(png.error());
  // The replacement leaves entry->hdr alone, so a later conversion at another exposure starts from
  // the float source again and loses nothing to the 8-bit view.
  core::Result<void> replaced = replace_image_bytes(images, id, share(std::move(*png)), codecs);
  if (!replaced) return replaced;
  // Stored only once the new view is in place, so a failed conversion keeps the exposure that
  // matches the pixels shown. The lookup cannot be null: the replacement has just found this id
  // and removes no image.
  find_image(images, id)->exposure = exposure;
  return core::ok();
}

core::Result<std::uint64_t> open_rgba_as_png(ImagesWorkspace& images, std::string_view name,
                                             std::span<const std::uint8_t> rgba, std::uint32_t width,
                                             std::uint32_t height, const core::ImageCodecs& codecs,
                                             core::MessageLog& log) {
  core::Result<std::vector<std::uint8_t>> png = core::encodeRgba8(rgba, width, height, 9);
  if (!png) return core::fail(png.error());
  // The image is opened with no path, since these pixels do not come from a file on disk.
  const std::optional<std::uint64_t> id =
      open_image_bytes(images, name, std::nullopt, share(std::move(*png)), codecs, log);
  if (!id) return core::fail("Could not open " + std::string(name) + ".");
  return *id;
}

core::Result<std::uint64_t> send_rgba_to_images(ImagesWorkspace& images, std::optional<std::uint64_t> previous,
                                                std::string_view name, std::span<const std::uint8_t> rgba,
                                                std::uint32_t width, std::uint32_t height,
                                                const core::ImageCodecs& codecs, core::MessageLog& log) {
  // If the earlier image has been closed, control falls through and a new one is opened. If it is
  // open but the replacement fails, the error is returned and no second image is made.
  if (previous && find_image(images, *previous)) {
    core::Result<std::vector<std::uint8_t>> png = core::encodeRgba8(rgba, width, height, 6);
    if (!png) return core::fail(png.error());
    core::Result<void> replaced = replace_image_bytes(images, *previous, share(std::move(*png)), codecs);
    if (!replaced) return core::fail(replaced.error());
    // Renamed only after success, so the decoding above still ran under the old name and a failure
    // leaves that name in place.
    find_image(images, *previous)->name = std::string(name);
    images.selection = *previous;
    return *previous;
  }
  core::Result<std::uint64_t> opened = open_rgba_as_png(images, name, rgba, width, height, codecs, log);
  // A failed open leaves the user's current selection as it was.
  if (opened) images.selection = *opened;
  return opened;
}

}  // namespace vantolin::ui
