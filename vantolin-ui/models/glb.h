// The light GLB reader: a model's summary, extensions, refusal notes and texture slots, read from
// the JSON chunk alone without decoding any data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "vantolin-ui/models/glb_summary.h"

namespace vantolin::ui {

// Objects keep their members in byte order of the keys; numbers keep whether they were read as a
// non-negative integer, a negative one or a float.
using GlbJson = nlohmann::json;

// The first JSON chunk's tree and a borrowed range of the first BIN chunk.
struct GlbView {
  GlbJson json;
  std::optional<std::span<const std::uint8_t>> bin;
};

// None for anything but a GLB whose first chunk is JSON that parses.
std::optional<GlbView> parse_glb(std::span<const std::uint8_t> bytes);

struct GlbExtensions {
  std::vector<std::string> used;
  std::vector<std::string> required;
};

std::optional<GlbExtensions> glb_extensions(std::span<const std::uint8_t> bytes);

// The string elements of an array, in order; empty for anything else.
std::vector<std::string> json_string_list(const GlbJson* value);
// `used` then `required`, each name once at its first place.
std::vector<std::string> glb_extension_names(const GlbExtensions& extensions);
// Why a required extension keeps the model out; none when nothing does.
std::optional<std::string> extension_notes(const GlbExtensions& extensions);

// ---- Texture slots ------------------------------------------------------------------------

// The material slot an image is used through (the name `TextureSlot` is the GPU texture slot here).
enum class ModelTextureSlot : std::uint8_t { BaseColour, MetallicRoughness, NormalMap, Occlusion, Emissive };

// "base colour", "metallic-roughness", "normal map", "occlusion", "emissive".
std::string_view texture_slot_label(ModelTextureSlot slot);

struct TextureUser {
  std::string material_name;
  std::size_t material_index = 0;
  ModelTextureSlot slot = ModelTextureSlot::BaseColour;
  bool operator==(const TextureUser&) const = default;
};

using SharedGlb = std::shared_ptr<const std::vector<std::uint8_t>>;

// One embedded image the materials may use. Its bytes are a range of the model's own shared bytes
// (or of a decoded data URI), never a copy, so many images on one buffer view cost nothing.
struct EmbeddedImage {
  std::string file_name;
  std::string mime;
  SharedGlb storage;
  std::size_t offset = 0;
  std::size_t size = 0;  // never 0
  std::vector<TextureUser> users;
  std::size_t image_index = 0;
  bool foreign = false;  // not PNG, JPEG or WebP

  std::span<const std::uint8_t> bytes() const { return std::span(*storage).subspan(offset, size); }
};

// The images of the "images" array that have bytes, in index order.
std::vector<EmbeddedImage> read_model_textures(const SharedGlb& glb);

struct DataUri {
  std::optional<std::string> mime;
  std::vector<std::uint8_t> bytes;
};
std::optional<DataUri> decode_data_uri(std::string_view uri);

// The lock note; none when the texture opens in Images for editing.
std::optional<std::string> texture_status_label(const EmbeddedImage& image);
// "{material} · {slot label}" per user, joined with ", ".
std::string texture_users_text(const EmbeddedImage& image);

// "png", "jpg", "webp", "ktx2", "avif", else "bin".
std::string_view mime_extension(std::string_view mime);

}  // namespace vantolin::ui
