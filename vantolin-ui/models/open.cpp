// Opening a .glb in Models: the refusals, the entry, its texture slots and its first jobs.
#include "vantolin-ui/models/open.h"

#include <algorithm>
#include <cstdio>

#include "vantolin-core/model/gltf/optimize/optimize.h"
#include "vantolin-ui/images/settings_groups.h"
#include "vantolin-ui/models/glb.h"
#include "vantolin-ui/text/number_texts.h"
#include "vantolin-ui/text/text.h"

namespace vantolin::ui {

namespace {

// Turns GLB bytes into a model entry. The bytes pass a geometry check, the extension refusals and,
// where needed, a Draco decode before an id is taken and the entry pushed, so a refusal leaves the
// list untouched. Textures are then read from the source bytes, and those without a lock note are
// opened as images in a group named after the model's id. Last, the worker is asked for the
// preview and an optimisation is scheduled.
constexpr std::string_view kDraco = "KHR_draco_mesh_compression";

bool lists(const std::vector<std::string>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

ModelTexture texture_record(const EmbeddedImage& image) {
  ModelTexture texture;
  texture.file_name = image.file_name;
  texture.mime = image.mime;
  texture.users_text = texture_users_text(image);
  // Materials that use the image only through another slot are left out here; they still appear in
  // the users text.
  for (const TextureUser& user : image.users)
    if (user.slot == ModelTextureSlot::BaseColour) texture.base_colour_materials.push_back(user.material_index);
  texture.status = texture_status_label(image);
  texture.image_index = image.image_index;
  texture.embedded_size = image.size;
  return texture;
}

}  // namespace

std::string content_key(std::span<const std::uint8_t> bytes) {
  std::uint32_t hash = 0x811C9DC5u;
  // The unsigned product wraps modulo 2^32, which the hash relies on. No bytes at all give
  // "0:811c9dc5", and the single byte 'a' gives "1:e40c292c".
  for (std::uint8_t b : bytes) hash = (hash ^ b) * 0x01000193u;
  char hex[9];
  std::snprintf(hex, sizeof hex, "%08x", hash);
  return std::to_string(bytes.size()) + ":" + hex;
}

std::string digits_with_commas(std::uint64_t n) {
  std::string digits = std::to_string(n);
  // Works from the right, so an inserted comma never shifts a position still to come: 1234567 gets
  // one at 4, then at 1. The index is signed because short numbers start at zero or below, which
  // ends the loop at once.
  for (std::ptrdiff_t at = std::ptrdiff_t(digits.size()) - 3; at > 0; at -= 3) digits.insert(std::size_t(at), ",");
  return digits;
}

bool open_model_glb(ModelsWorkspace& models, const std::string& name, std::optional<std::string> path,
                    std::vector<std::uint8_t> bytes, ImagesWorkspace& images, const core::ImageCodecs& codecs,
                    core::MessageLog& log) {
  const std::optional<GlbSummary> summary = inspect_glb(bytes);
  if (!summary || summary->vertex_count == 0) {
    log.push(core::LogLevel::Error, name + ": not a usable GLB (no mesh geometry)");
    return false;
  }
  log.push(core::LogLevel::Info, name + ": " + digits_with_commas(summary->vertex_count) + " verts");
  return add_model(models, name, std::move(path), std::move(bytes), images, codecs, log);
}

bool add_model(ModelsWorkspace& models, const std::string& name, std::optional<std::string> path,
               std::vector<std::uint8_t> bytes, ImagesWorkspace& images, const core::ImageCodecs& codecs,
               core::MessageLog& log) {
  const std::optional<GlbExtensions> extensions = glb_extensions(bytes);
  if (!extensions) {
    log.push(core::LogLevel::Error, "Couldn't read " + name + ": not a GLB");
    return false;
  }
  if (std::optional<std::string> note = extension_notes(*extensions)) {
    log.push(core::LogLevel::Error, name + " " + *note);
    return false;
  }
  if (const auto names = glb_extension_names(*extensions); !names.empty())
    log.push(core::LogLevel::Info, name + " uses extensions: " + join_texts(names, ", "));
  // The extensions were read above because this moves the bytes away; from here on the file is
  // reached through the shared source.
  const SharedBytes source = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
  // Source and preview share one buffer unless Draco has to be decoded, in which case the source
  // stays as it was read and only the preview holds the decoded bytes.
  SharedBytes preview = source;
  if (lists(extensions->required, kDraco) || lists(extensions->used, kDraco)) {
    if (!models.draco) {
      log.push(core::LogLevel::Error,
               name + " is Draco-compressed, and there is no Draco decoder here to read it with");
      return false;
    }
    log.push(core::LogLevel::Info, "Decoding Draco for preview\xE2\x80\xA6");
    auto decoded = core::decode_draco_glb(*source, &models.draco->decoder());
    if (!decoded) {
      log.push(core::LogLevel::Error, "Failed to decode Draco: " + decoded.error());
      return false;
    }
    preview = std::make_shared<const std::vector<std::uint8_t>>(std::move(*decoded));
  }
  ModelEntry entry;
  entry.id = models.next_model_id++;
  entry.name = name;
  entry.path = std::move(path);
  entry.source = source;
  entry.preview = preview;
  entry.content_key = content_key(*source);
  // A material list that cannot be read does not refuse the model; the entry just has no materials
  // to edit.
  if (auto materials = core::list_glb_materials(*source)) entry.materials = std::move(*materials);
  const std::uint64_t id = entry.id;
  models.models.push_back(std::move(entry));
  models.selected = id;
  log.push(core::LogLevel::Info, "Loaded " + name + " (" + format_size_or_dash(source->size()) + ")");

  const std::string group = "model:" + std::to_string(id);
  std::vector<ModelTexture> textures;
  for (const EmbeddedImage& image : read_model_textures(source)) {
    ModelTexture texture = texture_record(image);
    // A status set by now is a lock note, so such an image is listed but never opened.
    if (!texture.status) {
      // The image's range is copied into a buffer of its own, since the opener is handed a whole
      // shared vector.
      auto pixels = std::make_shared<const std::vector<std::uint8_t>>(image.bytes().begin(), image.bytes().end());
      // What the image opener logs is dropped with this local log; a failure shows as the
      // texture's status instead.
      core::MessageLog quiet;
      const TextureOrigin origin{group, name, image.file_name, std::nullopt};
      if (std::optional<std::uint64_t> opened =
              open_image_in_group(images, image.file_name, std::move(pixels), origin, codecs, quiet)) {
        texture.image_id = *opened;
        models.known_images.insert(*opened);
      } else {
        texture.status = name + ": its texture " + image.file_name + " could not be decoded.";
      }
    }
    textures.push_back(std::move(texture));
  }
  ModelEntry& added = *find_model(models, id);
  if (!textures.empty()) {
    const std::size_t n = textures.size();
    const auto k = static_cast<std::size_t>(
        std::count_if(textures.begin(), textures.end(), [](const ModelTexture& t) { return t.image_id.has_value(); }));
    // With three textures, one of them locked, the line ends "3 textures inside — 2 editable in
    // Images, 1 locked."
    std::string line = name + ": " + std::to_string(n) + " texture" + (n == 1 ? "" : "s") + " inside \xE2\x80\x94 " +
                       std::to_string(k) + " editable in Images";
    if (n > k) line += ", " + std::to_string(n - k) + " locked";
    log.push(core::LogLevel::Info, line + ".");
  }
  added.textures = std::move(textures);
  models.link.send(ModelPreviewJob{added.preview, id});
  added.job.schedule(models.now + kReoptimizeDelay);
  return true;
}

}  // namespace vantolin::ui
