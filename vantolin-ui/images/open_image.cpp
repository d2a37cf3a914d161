// Opening image files: Radiance HDR and OpenEXR sniffed and shown through their 8-bit view, every
// other file decoded as it is; the new entry's settings, log lines and first two jobs.
#include "vantolin-ui/images/open_image.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <utility>

#include "foundation/number_text.h"
#include "vantolin-core/image/colour/hdr_view.h"
#include "vantolin-core/image/io/hdr.h"
#include "vantolin-core/image/io/png_writer.h"
#include "vantolin-ui/images/pipeline_queue.h"
#include "vantolin-ui/text/number_texts.h"

namespace vantolin::ui {

namespace {

// Opens image bytes by two routes that meet in add_image. Bytes with a float signature are read as
// floats, turned into an 8-bit view and wrapped as a PNG, so that they decode like an ordinary
// file; the float pixels are attached to the entry afterwards. Other bytes go there directly
// through open_image. add_image decodes before it changes the workspace, then sends the pixels to
// the worker, stores the entry and queues its first run. Failures end as an error line in the log,
// which refusal_reason can read back.
enum class FloatKind { None, Radiance, OpenExr };

// The size is checked first, so memcmp never reads past the end of a file shorter than the magic.
bool starts_with(std::span<const std::uint8_t> bytes, std::string_view magic) {
  return bytes.size() >= magic.size() && std::memcmp(bytes.data(), magic.data(), magic.size()) == 0;
}

// The leading bytes decide, not the file name, so a float file with another extension is still
// recognised.
FloatKind sniff_float_source(std::span<const std::uint8_t> bytes) {
  if (starts_with(bytes, "#?RADIANCE") || starts_with(bytes, "#?RGBE")) return FloatKind::Radiance;
  if (starts_with(bytes, std::string_view("\x76\x2F\x31\x01", 4))) return FloatKind::OpenExr;
  return FloatKind::None;
}

// Takes the vector by value and moves it on, so a caller that moves its bytes in pays for no copy.
SharedBytes share(std::vector<std::uint8_t> bytes) {
  return std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
}

}  // namespace

std::optional<std::uint64_t> open_image_bytes(ImagesWorkspace& images, std::string_view name,
                                              std::optional<std::string> path, SharedBytes bytes,
                                              const core::ImageCodecs& codecs, core::MessageLog& log) {
  // A null buffer becomes an empty one, which can be dereferenced below; it matches no signature
  // and goes on to the ordinary decoder.
  if (!bytes) bytes = share({});
  const FloatKind kind = sniff_float_source(*bytes);
  if (kind == FloatKind::None)
    return open_image(images, name, std::move(path), std::move(bytes), std::nullopt, codecs, log);

  const std::string_view kind_text = kind == FloatKind::Radiance ? "Radiance HDR" : "OpenEXR";
  core::Result<core::HdrImage> read = kind == FloatKind::Radiance ? core::read_hdr(*bytes) : codecs.read_exr(*bytes);
  if (!read) {
    log.push(core::LogLevel::Error, std::string(name) + ": " + read.error());
    return std::nullopt;
  }
  // Shared ownership lets the entry keep the pixels while an HdrPeakMemo refers to them weakly.
  auto hdr = std::make_shared<const core::HdrImage>(std::move(*read));
  const std::vector<std::uint8_t> view = core::hdr_to_srgb8(hdr->data, 0.0f);
  // The PNG stands in for the file from here on: add_image decodes it and keeps it as the entry's
  // file bytes, which is why the float file's name and size are passed separately.
  core::Result<std::vector<std::uint8_t>> png = core::encodeRgba8(view, hdr->width, hdr->height, 6);
  if (!png) {
    log.push(core::LogLevel::Error, std::string(name) + ": " + png.error());
    return std::nullopt;
  }
  // The loaded line and the lists give the float file's own format and size, not the view's.
  const std::optional<std::uint64_t> id =
      add_image(images, name, std::move(path), share(std::move(*png)), "images", std::nullopt, codecs, log,
                std::pair<std::string_view, std::uint64_t>(kind_text, bytes->size()));
  if (!id) return std::nullopt;
  log.push(core::LogLevel::Info, std::string(name) + ": " + std::string(kind_text) + ", " + std::to_string(hdr->width) +
                                     "×" + std::to_string(hdr->height) + ", peak " +
                                     core::fixed_text(hdr_peak(*hdr), 3) +
                                     " — shown at exposure 0 EV; EnvMaps keeps the full range, a save here writes "
                                     "the 8-bit view.");
  // add_image has moved its entry into the list and returns only the id, so the entry is looked up
  // again to receive the float pixels.
  ImageEntry* entry = find_image(images, *id);
  entry->hdr = std::move(hdr);
  entry->float_kind = kind_text;
  return id;
}

std::optional<std::string> refusal_reason(const core::MessageLog& log, std::string_view name) {
  // Only the newest line counts, so this must be called straight after the opening, before
  // anything else is logged.
  if (log.empty() || log.entries().back().level != core::LogLevel::Error) return std::nullopt;
  std::string why = log.entries().back().text;
  // The 2 covers the colon and space: for the name "a.png", "a.png: bad header" becomes "bad
  // header" and then gains its full stop.
  if (why.starts_with(std::string(name) + ": ")) why.erase(0, name.size() + 2);
  if (!why.ends_with('.')) why += '.';
  return why;
}

std::optional<std::uint64_t> open_image(ImagesWorkspace& images, std::string_view name, std::optional<std::string> path,
                                        SharedBytes bytes, std::optional<TextureOrigin> origin,
                                        const core::ImageDecoders& decoders, core::MessageLog& log) {
  // Copied out first, because the call below moves the origin away.
  const std::string group = origin ? origin->group : std::string("images");
  return add_image(images, name, std::move(path), std::move(bytes), group, std::move(origin), decoders, log);
}

std::optional<std::uint64_t> add_image(ImagesWorkspace& images, std::string_view name, std::optional<std::string> path,
                                       SharedBytes bytes, const std::string& group, std::optional<TextureOrigin> origin,
                                       const core::ImageDecoders& decoders, core::MessageLog& log,
                                       std::optional<std::pair<std::string_view, std::uint64_t>> float_file) {
  if (!bytes) bytes = share({});
  core::Result<core::DecodedImage> decoded = core::decode_image_bytes(*bytes, name, decoders);
  if (!decoded) {
    // The console line names the file, whether or not the decoder's message does.
    const std::string& why = decoded.error();
    log.push(core::LogLevel::Error, why.starts_with(name) ? why : std::string(name) + ": " + why);
    return std::nullopt;
  }
  // Counted up only after the decode has succeeded, so each failed file leaves the next id as it
  // was.
  const std::uint64_t id = images.next_image_id++;
  // Callers make a group before they open its images; "images" always exists.
  const SettingsGroup& settings_group = images.groups.at(group);
  core::DecodedImage& image = *decoded;
  std::optional<std::span<const std::uint8_t>> palette;
  // This span points into image.source, so the settings must be worked out before image.source is
  // moved into the entry.
  if (image.source.palette) palette = std::span<const std::uint8_t>(*image.source.palette);
  core::Settings settings = settings_for_image(settings_group.settings, image.width, image.height, palette);

  const std::string shown(name);
  const std::uint64_t file_size = float_file ? float_file->second : bytes->size();
  log.push(core::LogLevel::Info, "Loaded " + shown + " — " + std::to_string(image.width) + "×" +
                                     std::to_string(image.height) + ", " + core::format_byte_size(file_size) + ".");
  for (const std::string& warning : image.source.warnings) log.push(core::LogLevel::Warning, shown + ": " + warning);
  if (settings.palette.source == core::PaletteSource::Imported)
    log.push(core::LogLevel::Info, shown + ": kept its own " + shortest_plain_text(settings.palette.size) +
                                       "-colour palette (it arrived indexed).");

  // One buffer serves both the worker's job and the entry. Only the pixels are moved out here; the
  // width, height and source details are still read below.
  SharedBytes pixels = share(std::move(image.rgba));
  // Raised before use, so this source gets a number of its own, later than that of the source
  // before it.
  const std::uint64_t revision = ++images.source_revision;
  // Must go out before the run queued at the end: a RunJob carries an id and settings but no
  // pixels. The distance plane is passed now, while image.source still holds it.
  send_image_job(images.pipeline, SetSourceJob{id, pixels, image.width, image.height, image.source.sdf});

  ImageEntry entry;
  entry.id = id;
  entry.name = shown;
  entry.path = std::move(path);
  entry.file_bytes = std::move(bytes);
  entry.float_file = float_file;
  entry.source_pixels = std::move(pixels);
  entry.size = {image.width, image.height};
  entry.source_info = std::move(image.source);
  entry.settings = std::move(settings);
  entry.group = group;
  entry.origin = std::move(origin);
  entry.source_revision = revision;
  // The entry has to be in the list before the run is queued, since queue_image_job is given only
  // the workspace and the id.
  images.entries.push_back(std::move(entry));
  queue_image_job(images, id);
  return id;
}

}  // namespace vantolin::ui
