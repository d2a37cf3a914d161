// Edited images written back into a glTF document, and the EXT_texture_webp declarations
// that follow the images' formats.
#include <string>

#include "vantolin-core/model/gltf/document/document_helpers.h"
#include "vantolin-core/model/gltf/edits/edit.h"
#include "vantolin-core/model/gltf/document/index_value.h"

namespace vantolin::core {

namespace {

// Writes edited image bytes and MIME types into the document, then brings the JSON into line with
// the images' formats. Each edit finds its target by index and byte length, and once the edits are
// in, sync_webp_textures moves texture image indices between "source" and the WebP extension. The
// sync judges an image by its MIME type, so it has to run after the replacements.
constexpr std::string_view kWebp = "EXT_texture_webp";

bool is_webp(const GltfImage& image) { return image.mime_type && *image.mime_type == "image/webp"; }

}  // namespace

std::vector<std::string> replace_edited_images(GltfDocument& document, std::span<const EditedImage> edits) {
  std::vector<std::string> warnings;
  for (const EditedImage& edit : edits) {
    auto& images = document.images;
    GltfImage* target = nullptr;
    // Edits apply in order, so this compares with the length an earlier edit may have left. If
    // image 2 had 900 bytes and an edit made it 700, a later edit of image 2 with source length
    // 900 falls through to the search by length.
    if (edit.image_index < images.size() && images[edit.image_index].bytes.size() == edit.source_length) {
      target = &images[edit.image_index];
    } else {
      for (GltfImage& image : images) {
        if (image.bytes.size() == edit.source_length) {
          target = &image;
          break;
        }
      }
    }
    if (!target) {
      warnings.push_back("image " + std::to_string(edit.image_index) +
                         " no longer matches the source GLB — left unchanged");
      continue;
    }
    target->bytes = edit.bytes;
    target->mime_type = edit.mime_type;
  }
  sync_webp_textures(document);
  return warnings;
}

void sync_webp_textures(GltfDocument& document) {
  bool any_webp = false;
  for (const GltfImage& image : document.images) any_webp = any_webp || is_webp(image);
  if (any_webp) {
    set_extension(document.root, kWebp, true);
  } else {
    remove_extension(document.root, kWebp);
  }

  JsonValue* textures = document.root.get("textures");
  JsonArray* list = textures ? textures->if_array() : nullptr;
  if (!list) return;
  for (JsonValue& element : *list) {
    JsonObject* texture = element.if_object();
    if (!texture || texture->empty()) continue;
    JsonValue* extensions = texture->get("extensions");
    JsonValue* webp = extensions ? extensions->get(kWebp) : nullptr;
    // An index in the extension wins over the texture's own "source", which is read when the
    // extension gives none.
    std::optional<std::uint64_t> index = webp ? json_index_value(webp->get("source")) : std::nullopt;
    const bool from_extension = index.has_value();
    if (!index) index = json_index_value(texture->get("source"));
    if (!index) continue;

    if (*index < document.images.size() && is_webp(document.images[*index])) {
      texture->remove("source");
      JsonValue* holder = texture->get("extensions");
      if (!holder || !holder->if_object()) {
        texture->insert_object("extensions", JsonObject{});
        holder = texture->get("extensions");
      }
      // The index now lives in the extension alone, since "source" was removed above.
      holder->if_object()->insert_object(kWebp, JsonObject::from_pairs({{"source", JsonValue(*index)}}));
    } else if (from_extension) {
      // A texture that was read through "source" is already right; one read through the extension
      // gets its index moved back, and an "extensions" object emptied by this is removed.
      texture->insert_number("source", static_cast<double>(*index));
      JsonObject* holder = texture->get("extensions")->if_object();
      holder->remove(kWebp);
      if (holder->empty()) texture->remove("extensions");
    }
  }
}

}  // namespace vantolin::core
